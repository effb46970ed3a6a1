/*
 * Builds the main window in code: LoadFormResource sets the form's own properties, creates each
 * control owned by the form and stores it in the form's public fields, binds the handlers to
 * TMainForm's methods, then shows the window. Binding reads those fields, so it must follow
 * creation. FormCreate later replaces some values set here: the port choice, the baud choice and
 * Label2's caption.
 */
#include <QIcon>
#include "window/Unit1.h"

// The window's stored description, control by control in the order they are created.
// Positions are pixels from the top left of the client area.
namespace {

// Gives a control a font of its own instead of the form's height -11 one; only Label2 gets it
// bold.
void SetOwnFont(TControl* control, bool bold)
{
    TFont* font = control->Font();
    font->SetName("MS Sans Serif");
    font->SetHeight(-13);
    if (bold)
        font->SetStyle({fsBold});
    font->SetColor(clWindowText);
    font->SetCharset(DEFAULT_CHARSET);
}

void DescribeForm(TMainForm& f)
{
    f.SetName("MainForm");
    f.SetLeft(188);
    f.SetTop(105);
    f.SetCaption("Halverine Pelisko Version 3.02");
    f.SetClientWidth(600);
    f.SetClientHeight(391);
    f.SetColor(clBtnFace);
    f.Font()->SetName("MS Sans Serif");
    f.Font()->SetHeight(-11);
    f.Font()->SetColor(clWindowText);
    f.SetPosition(poDesktopCenter);
    f.SetIcon(QIcon(":/MAINICON.xpm"));
}

void DescribeControls(TMainForm& f)
{
    // Label1 starts hidden, and LogBtnClick hides it again.
    f.Label1 = new TLabel(&f);
    f.Label1->SetName("Label1");
    f.Label1->SetBounds(24, 8, 41, 16);
    f.Label1->SetCaption("Label1");
    f.Label1->SetVisible(false);
    SetOwnFont(f.Label1, false);

    // FormCreate and every station change replace this caption with StationLabelText.
    f.Label2 = new TLabel(&f);
    f.Label2->SetName("Label2");
    f.Label2->SetBounds(408, 16, 48, 16);
    f.Label2->SetCaption("Label2");
    SetOwnFont(f.Label2, true);

    f.Label4 = new TLabel(&f);
    f.Label4->SetName("Label4");
    f.Label4->SetBounds(488, 112, 48, 13);
    f.Label4->SetCaption("Serial Port");

    // Item i stands for port i+1, because FormCreate selects item portNumber-1: a Com Port of 3
    // selects "Com 3".
    f.SerialList = new TComboBox(&f);
    f.SerialList->SetName("SerialList");
    f.SerialList->SetBounds(480, 128, 65, 21);
    // Tab order runs 0 to 7 in creation order, from the port list to Display.
    f.SerialList->SetTabOrder(0);
    for (const char* item : {"Com 1", "Com 2", "Com 3", "Com 4", "Com 5", "Com 6", "Com 7", "Com 8", "Com9",
                             "Com10", "Com11", "Com12", "Com13", "Com14", "Com15", "Com16", "Com17", "Com18",
                             "Com19", "Com20"})
        f.SerialList->Items()->Add(item);
    f.SerialList->SetText("Com 1");

    f.StaTxt = new TLabeledEdit(&f);
    f.StaTxt->SetName("StaTxt");
    f.StaTxt->SetBounds(488, 64, 25, 24);
    f.StaTxt->EditLabel()->SetWidth(44);
    f.StaTxt->EditLabel()->SetHeight(24);
    f.StaTxt->EditLabel()->SetCaption("Station ");
    SetOwnFont(f.StaTxt->EditLabel(), false);
    f.StaTxt->SetLabelPosition(lpLeft);
    SetOwnFont(f.StaTxt, false);
    f.StaTxt->SetTabOrder(1);
    f.StaTxt->SetText("1");

    f.StaUD = new TUpDown(&f);
    f.StaUD->SetName("StaUD");
    f.StaUD->SetBounds(513, 64, 15, 24);
    // The up-down steps StaTxt within 1 to 32, and its start position 1 matches the edit's text
    // and FormCreate's StaNum.
    f.StaUD->SetAssociate(f.StaTxt);
    f.StaUD->SetMin(1);
    f.StaUD->SetMax(32);
    f.StaUD->SetPosition(1);
    f.StaUD->SetTabOrder(2);

    f.BaudRadio = new TRadioGroup(&f);
    f.BaudRadio->SetName("BaudRadio");
    f.BaudRadio->SetBounds(408, 184, 185, 57);
    f.BaudRadio->SetCaption("Baud Rate");
    f.BaudRadio->SetColumns(3);
    // The order must match BaudRates in OperatorCommands, because BaudRadioClick takes Baud from
    // BaudRates[ItemIndex]; three columns put all three on one row.
    for (const char* item : {"1200", "2400", "9600"})
        f.BaudRadio->Items()->Add(item);
    // Index 1 (2400) stays selected when the settings file's Baud Rate is none of the three rates.
    f.BaudRadio->SetItemIndex(1);
    f.BaudRadio->SetTabOrder(3);

    f.ExitBtn = new TButton(&f);
    f.ExitBtn->SetName("ExitBtn");
    f.ExitBtn->SetBounds(512, 344, 57, 25);
    f.ExitBtn->SetCaption("Exit");
    f.ExitBtn->SetCancel(true);
    f.ExitBtn->SetTabOrder(4);

    f.ClearBtn = new TButton(&f);
    f.ClearBtn->SetName("ClearBtn");
    f.ClearBtn->SetBounds(416, 344, 75, 25);
    f.ClearBtn->SetCaption("Clear Window");
    f.ClearBtn->SetTabOrder(5);

    f.LogBtn = new TButton(&f);
    f.LogBtn->SetName("LogBtn");
    f.LogBtn->SetBounds(456, 288, 89, 25);
    f.LogBtn->SetCaption("Log on to Station");
    f.LogBtn->SetTabOrder(6);

    // Typed keys go to DisplayKeyPress and received bytes come in through DisplayRx, so this memo
    // serves as both input and output.
    f.Display = new TMemo(&f);
    f.Display->SetName("Display");
    f.Display->SetBounds(8, 32, 385, 353);
    f.Display->SetScrollBars(ssBoth);
    f.Display->SetTabOrder(7);
}

// Events are bound after every control exists, so that no handler runs on a half-built window.
void BindEvents(TMainForm& f)
{
    f.OnCreate = [&f](TObject* s) { f.FormCreate(s); };
    f.OnCloseQuery = [&f](TObject* s, bool& canClose) { f.FormCloseQuery(s, canClose); };
    f.SerialList->OnChange = [&f](TObject* s) { f.SerialListChange(s); };
    f.StaTxt->OnChange = [&f](TObject* s) { f.StaTxtChange(s); };
    f.BaudRadio->OnClick = [&f](TObject* s) { f.BaudRadioClick(s); };
    f.ExitBtn->OnClick = [&f](TObject* s) { f.ExitBtnClick(s); };
    f.ClearBtn->OnClick = [&f](TObject* s) { f.ClearBtnClick(s); };
    f.LogBtn->OnClick = [&f](TObject* s) { f.LogBtnClick(s); };
    f.Display->OnKeyPress = [&f](TObject* s, WideChar& key) { f.DisplayKeyPress(s, key); };
}

} // namespace

void LoadFormResource(TMainForm& Form)
{
    DescribeForm(Form);
    DescribeControls(Form);
    BindEvents(Form);
    Form.SetVisible(true);
}
