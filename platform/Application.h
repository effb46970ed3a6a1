#pragma once
#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>
#include "platform/Classes.h"
#include "platform/Exception.h"
#include "platform/Forms.h"

class QEventLoop;

// The application: creates the forms and owns them, runs the message loop, and shows the
// exceptions that event handlers let escape (the application made last receives them).
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Prepares the application; this platform has nothing to add to the Qt application
    // that the program's start-up has made.
    void Initialize() {}
    bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
    // A top-level window always has its own taskbar entry here; the flag is only kept.
    void SetMainFormOnTaskBar(bool Value) { FMainFormOnTaskBar = Value; }

    // Makes a form of class T and stores it in Reference before T's constructor runs:
    // the storage is zero-filled, so fields that T's constructor leaves alone stay 0.
    // The application owns the form. Then the form's description is loaded with the
    // unqualified LoadFormResource(T&), found next to T; then OnCreate runs (an exception
    // there is shown and creation goes on); then the form is shown if its description
    // made it visible. If constructing or loading throws, Reference is null again and
    // the exception goes on. The first form made becomes the main form.
    template <class T>
    void CreateForm(T*& Reference);

    // Runs the message loop until the main form has closed; returns at once without a
    // main form or when the main form was closed before.
    void Run();
    // Ends Run's loop (closing the main form does this).
    void Terminate();
    // True once the loop has been asked to end.
    bool Terminated() const { return FTerminated.load(); }

    // A modal box with the exception's message, the application's title, no icon and
    // an OK button; returns when the operator has closed it.
    void ShowException(const Exception& E);
    // Call inside a catch block: an Exception is shown with ShowException, anything else
    // as an Exception with an empty message.
    void HandleException(TObject* Sender);

    TForm* MainForm() const { return FMainForm; }
    // The executable's name.
    UnicodeString Title() const;

private:
    static void* AllocateZeroed(std::size_t Size);
    static void Release(void* Storage);
    void FormMade(TForm* Form);
    void FormCreated(TForm* Form);
    // Frees the forms and ends the loop: the Qt application is going.
    void FreeForms();
    friend class TApplicationAccess;

    TForm* FMainForm = nullptr;
    bool FMainFormOnTaskBar = false;
    // Read by worker threads too.
    std::atomic<bool> FTerminated = false;
    QEventLoop* FRunLoop = nullptr;
};

// The program's one application object, made on first use; `Application->X()` works.
// Its forms are freed when the Qt application ends; the object itself stays.
class TApplicationAccess {
public:
    TApplication* operator->() const { return Get(); }
    TApplication& operator*() const { return *Get(); }
    operator TApplication*() const { return Get(); }

private:
    static TApplication* Get();
};
extern const TApplicationAccess Application;

template <class T>
void TApplication::CreateForm(T*& Reference)
{
    static_assert(std::is_base_of_v<TForm, T>, "CreateForm makes forms");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    void* storage = AllocateZeroed(sizeof(T));
    Reference = static_cast<T*>(storage);
    T* form;
    try {
        form = new (storage) T(this);
    } catch (...) {
        Reference = nullptr;
        Release(storage);
        throw;
    }
    FormMade(form);
    try {
        LoadFormResource(*form);
    } catch (...) {
        Reference = nullptr;
        delete form;
        throw;
    }
    FormCreated(form);
}
