#pragma once
#include <QIcon>
#include "platform/Controls.h"

class TApplication;
class TButton;

enum TPosition { poDesigned, poDesktopCenter };

// A top-level window; its size is the client area. It owns its controls, which stand on it.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    UnicodeString Caption() const;
    void SetCaption(const UnicodeString& Value);
    int ClientWidth() const { return Width(); }
    void SetClientWidth(int Value);
    int ClientHeight() const { return Height(); }
    void SetClientHeight(int Value);
    // The design position; Position decides where the window is shown.
    void SetLeft(int Value);
    void SetTop(int Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value);
    void SetColor(TColor Value);
    void SetIcon(const QIcon& Icon);

    // True while the window is on screen. While the application creates the form, a
    // request to show it is held back until OnCreate has run.
    bool Visible() const;
    void SetVisible(bool Value) override;
    // Hides the window; closing the application's main form ends the application's loop.
    void Close();

    // The first visible and enabled button with Cancel set: Escape clicks it when the
    // focused control does not take that key itself.
    TButton* CancelButton() const;
    // True while the application loads the form's description.
    bool Loading() const { return FLoading; }

    TNotifyEvent OnCreate;
    // Asked when the window system closes the window (the window manager's close button):
    // false in CanClose keeps it open. Close() closes without asking.
    TCloseQueryEvent OnCloseQuery;

private:
    friend class TApplication;
    class Window;
    void ShowWindow();
    void ApplyTabOrder();
    void PlaceWindow();
    bool CloseQuery();
    void Closed();
    bool EscapePressed();

    TPosition FPosition = poDesigned;
    int FDesignLeft = 0;
    int FDesignTop = 0;
    bool FLoading = false;
    bool FCreating = false;
    bool FShowWhenCreated = false;
};
