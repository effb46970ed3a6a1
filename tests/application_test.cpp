/*
 * Tests the form and message-loop layer. It checks how TApplication::CreateForm builds a form: the
 * reference is set before construction, fields start zero, Visible is held back until OnCreate has
 * run, and the form is cleaned up when the constructor or LoadFormResource throws. It also checks
 * when Run ends, that exceptions escaping handlers are shown in a modal box while the loop goes
 * on, and how such boxes look. Probe forms write what they observe into namespace globals, which
 * the fixture resets before each test. ModalBoxCloser records the boxes shown so the tests can
 * inspect them afterwards.
 */
#include <gtest/gtest.h>
#include <QTest>
#include <QTimer>
#include <cstring>
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/StdCtrls.h"
#include "tests/support/ModalBoxCloser.h"
#include "tests/support/QtPrinters.h"

// Forms made the way the program makes its main form: a global reference, plain fields
// left to the zero fill, and a description loaded by LoadFormResource.
namespace {

// Counts its destructions in Destroyed. Its constructor copies the global ProbeForm, so a test can
// see whether CreateForm had already set the reference when construction ran.
class TProbeForm : public TForm {
public:
    explicit TProbeForm(TComponent* AOwner);
    ~TProbeForm() override { ++Destroyed; }

    TButton* Button;
    TRadioGroup* Radio;
    // Plain fields: the constructor leaves them alone.
    int Counter;
    void* Pointer;
    unsigned char Buffer[256];

    static inline int Destroyed = 0;
};

TProbeForm* ProbeForm = nullptr;
TProbeForm* SeenWhileConstructing = nullptr;
bool VisibleDuringOnCreate = true;
bool FieldsZeroDuringOnCreate = false;
int RadioClicksDuringLoad = 0;
int RadioClicks = 0;

TProbeForm::TProbeForm(TComponent* AOwner) : TForm(AOwner) { SeenWhileConstructing = ProbeForm; }

// Builds children owned by the form and binds the radio group's handler and index before its items
// exist. It snapshots the click count, installs an OnCreate that records what it sees, and finally
// sets Visible.
void LoadFormResource(TProbeForm& Form)
{
    Form.SetCaption("Probe");
    Form.SetClientWidth(300);
    Form.SetClientHeight(200);
    Form.Button = new TButton(&Form);
    Form.Radio = new TRadioGroup(&Form);
    // The description binds the handler and stores the index before the items.
    Form.Radio->OnClick = [](TObject*) { ++RadioClicks; };
    Form.Radio->SetItemIndex(1);
    for (const char* item : {"1200", "2400", "9600"})
        Form.Radio->Items()->Add(item);
    // The snapshot is taken right after loading, so a click raised by SetItemIndex(1) or by adding
    // the items would show up here as non-zero.
    RadioClicksDuringLoad = RadioClicks;
    // OnCreate records whether the form was visible and whether Counter, Pointer and every Buffer
    // byte were still zero; the tests read these globals after CreateForm returns.
    Form.OnCreate = [&Form](TObject*) {
        VisibleDuringOnCreate = Form.Visible();
        bool zero = Form.Counter == 0 && Form.Pointer == nullptr;
        for (unsigned char byte : Form.Buffer)
            zero = zero && byte == 0;
        FieldsZeroDuringOnCreate = zero;
    };
    Form.SetVisible(true);
}

// Throws before any description is loaded, so CreateForm has no finished form to keep.
class TThrowingForm : public TForm {
public:
    explicit TThrowingForm(TComponent* AOwner) : TForm(AOwner) { throw Exception("no window today"); }
};
TThrowingForm* ThrowingForm = nullptr;
// The constructor throws first, so this body is never reached in the test.
void LoadFormResource(TThrowingForm&) {}

class TBadDescriptionForm : public TForm {
public:
    using TForm::TForm;
    ~TBadDescriptionForm() override { ++Destroyed; }
    static inline int Destroyed = 0;
};
TBadDescriptionForm* BadDescriptionForm = nullptr;
// Throws after construction has succeeded, so CreateForm holds a built form that it must free; the
// test expects Destroyed to reach 1.
void LoadFormResource(TBadDescriptionForm&) { throw Exception("unreadable description"); }

// A form whose OnCreate fails, as a start-up step that cannot go on.
class TFailingCreateForm : public TForm {
public:
    using TForm::TForm;
};
TFailingCreateForm* FailingCreateForm = nullptr;
void LoadFormResource(TFailingCreateForm& Form)
{
    Form.OnCreate = [](TObject*) { throw Exception("start-up failed"); };
    Form.SetVisible(true);
}

// Each test starts from fresh probes, also when all run in one process.
class CreateForm : public testing::Test {
protected:
    // VisibleDuringOnCreate starts true and FieldsZeroDuringOnCreate false, the opposite of what
    // the tests expect, so an OnCreate that never ran fails both checks.
    void SetUp() override
    {
        ProbeForm = nullptr;
        SeenWhileConstructing = nullptr;
        VisibleDuringOnCreate = true;
        FieldsZeroDuringOnCreate = false;
        RadioClicksDuringLoad = RadioClicks = 0;
        TProbeForm::Destroyed = TBadDescriptionForm::Destroyed = 0;
    }
};
using MessageLoop = CreateForm;

// Runs Action from the application's loop once it has started.
void WhenLoopRuns(std::function<void()> Action) { QTimer::singleShot(0, std::move(Action)); }

} // namespace

TEST_F(CreateForm, ReferenceIsSetBeforeConstructionAndFieldsStartZero)
{
    TApplication app;
    // Leaves dirty memory of the form's size for the allocator to hand out again.
    void* dirty = ::operator new(sizeof(TProbeForm));
    std::memset(dirty, 0xAB, sizeof(TProbeForm));
    ::operator delete(dirty);
    // SeenWhileConstructing equals ProbeForm afterwards only if ProbeForm already pointed at the
    // new object inside its constructor.
    app.CreateForm(ProbeForm);
    ASSERT_NE(ProbeForm, nullptr);
    EXPECT_EQ(SeenWhileConstructing, ProbeForm);
    EXPECT_TRUE(FieldsZeroDuringOnCreate);
    EXPECT_EQ(ProbeForm->Owner(), &app);
}

TEST_F(CreateForm, VisibleIsHeldBackUntilOnCreateHasRun)
{
    TApplication app;
    app.CreateForm(ProbeForm);
    // LoadFormResource set Visible to true, yet OnCreate saw false; the form becomes visible only
    // after OnCreate has run.
    EXPECT_FALSE(VisibleDuringOnCreate);
    EXPECT_TRUE(ProbeForm->Visible());
    EXPECT_EQ(ProbeForm->Caption(), "Probe");
}

TEST_F(CreateForm, RadioIndexFromDescriptionRaisesNothingButLaterWritesDo)
{
    TApplication app;
    app.CreateForm(ProbeForm);
    EXPECT_EQ(RadioClicksDuringLoad, 0);
    EXPECT_EQ(ProbeForm->Radio->ItemIndex(), 1);
    // A write after loading raises OnClick exactly once, while the same call during loading raised
    // none.
    ProbeForm->Radio->SetItemIndex(2);
    EXPECT_EQ(RadioClicks, 1);
}

TEST_F(CreateForm, FirstFormIsTheMainForm)
{
    TApplication app;
    EXPECT_EQ(app.MainForm(), nullptr);
    app.CreateForm(ProbeForm);
    TProbeForm* first = ProbeForm;
    // A second CreateForm repoints ProbeForm at the new form, but MainForm stays the first one
    // created.
    app.CreateForm(ProbeForm);
    EXPECT_EQ(app.MainForm(), first);
    EXPECT_NE(ProbeForm, first);
}

TEST_F(CreateForm, ThrowingConstructorLeavesReferenceNullAndNothingOwned)
{
    TApplication app;
    // A try block is used instead of EXPECT_THROW so the exception's message can be checked as
    // well.
    try {
        app.CreateForm(ThrowingForm);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "no window today");
    }
    // Although the reference is set during construction, a throwing constructor must leave it null
    // again, with no main form and no component registered.
    EXPECT_EQ(ThrowingForm, nullptr);
    EXPECT_EQ(app.MainForm(), nullptr);
    EXPECT_EQ(app.ComponentCount(), 0);
}

TEST_F(CreateForm, UnreadableDescriptionFreesTheFormAndLeavesReferenceNull)
{
    TApplication app;
    EXPECT_THROW(app.CreateForm(BadDescriptionForm), Exception);
    EXPECT_EQ(BadDescriptionForm, nullptr);
    // The form was built and then freed exactly once when its description threw.
    EXPECT_EQ(TBadDescriptionForm::Destroyed, 1);
    EXPECT_EQ(app.ComponentCount(), 0);
    EXPECT_EQ(app.MainForm(), nullptr);
}

TEST_F(CreateForm, ExceptionInOnCreateIsShownAndTheFormStillOpens)
{
    TApplication app;
    // The closer is created before CreateForm, so the box shown for the OnCreate exception is
    // recorded. The form still opens and still becomes the main form.
    ModalBoxCloser closer;
    app.CreateForm(FailingCreateForm);
    ASSERT_EQ(closer.Boxes().size(), 1u);
    EXPECT_EQ(closer.Boxes()[0].Text, "start-up failed");
    ASSERT_NE(FailingCreateForm, nullptr);
    EXPECT_TRUE(FailingCreateForm->Visible());
    EXPECT_EQ(app.MainForm(), FailingCreateForm);
}

TEST_F(CreateForm, TheApplicationFreesItsForms)
{
    // The application is created on the heap so that deleting it explicitly lets the test count
    // both forms' destructors afterwards.
    auto* app = new TApplication;
    app->CreateForm(ProbeForm);
    app->CreateForm(ProbeForm);
    delete app;
    EXPECT_EQ(TProbeForm::Destroyed, 2);
}

TEST_F(CreateForm, WorksThroughTheGlobalApplication)
{
    // The process-wide Application is used here instead of a local one; CreateForm and the
    // main-form rules behave the same through it.
    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->CreateForm(ProbeForm);
    EXPECT_EQ(Application->MainForm(), ProbeForm);
    EXPECT_TRUE(Application->MainFormOnTaskBar());
}

TEST_F(MessageLoop, EndsWhenTheMainFormCloses)
{
    TApplication app;
    app.CreateForm(ProbeForm);
    // Close is queued to run after Run has started its loop. Called before Run, the loop would
    // find the main form already closed and return at once, as the test at the end of this group
    // shows.
    WhenLoopRuns([] { ProbeForm->Close(); });
    app.Run();
    EXPECT_TRUE(app.Terminated());
    EXPECT_FALSE(ProbeForm->Visible());
}

TEST_F(MessageLoop, EndsWhenTheWindowIsClosedByItsCloseButton)
{
    TApplication app;
    app.CreateForm(ProbeForm);
    // Closes the widget directly, as the window's close button does, rather than through Close().
    WhenLoopRuns([] { ProbeForm->Widget()->close(); });
    app.Run();
    EXPECT_TRUE(app.Terminated());
}

// The main window binds it to end as its Exit does, and closes itself: Close() must not ask again.
TEST_F(MessageLoop, TheCloseButtonAsksOnCloseQueryWhichCanRefuseButCloseDoesNotAsk)
{
    TApplication app;
    app.CreateForm(ProbeForm);
    int asked = 0;
    ProbeForm->OnCloseQuery = [&](TObject*, bool& canClose) {
        ++asked;
        canClose = false;
    };
    bool keptAfterRefusal = false;
    // All in one callback: the widget close is refused by OnCloseQuery, so the form stays visible
    // and the loop keeps running. Close() then ends the loop without a second query, so asked
    // stays 1.
    WhenLoopRuns([&] {
        ProbeForm->Widget()->close();
        keptAfterRefusal = ProbeForm->Visible() && !app.Terminated();
        ProbeForm->Close();
    });
    app.Run();
    EXPECT_TRUE(keptAfterRefusal);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(app.Terminated());
    EXPECT_FALSE(ProbeForm->Visible());
}

TEST_F(MessageLoop, ClosingAnotherFormDoesNotEndIt)
{
    TApplication app;
    app.CreateForm(ProbeForm);
    TProbeForm* mainForm = ProbeForm;
    app.CreateForm(ProbeForm);
    TProbeForm* second = ProbeForm;
    bool stillRunning = false;
    WhenLoopRuns([&] {
        second->Close();
        // The check is deferred one more turn so that anything the second form's Close queued is
        // handled before Terminated is read.
        QTimer::singleShot(0, [&] {
            stillRunning = !app.Terminated();
            mainForm->Close();
        });
    });
    app.Run();
    EXPECT_TRUE(stillRunning);
}

TEST_F(MessageLoop, ReturnsAtOnceWithoutMainFormOrAfterItClosed)
{
    TApplication app;
    // With no main form, Run returns at once and Terminated stays false.
    app.Run();
    EXPECT_FALSE(app.Terminated());
    app.CreateForm(ProbeForm);
    ProbeForm->Close();
    // With the main form already closed, Run returns at once, this time with Terminated set.
    app.Run();
    EXPECT_TRUE(app.Terminated());
}

TEST_F(MessageLoop, ExceptionInAHandlerIsShownAndTheLoopGoesOn)
{
    TApplication app;
    app.CreateForm(ProbeForm);
    int clicks = 0;
    // The first click throws an Exception and the second a plain int, so both kinds pass through
    // the loop. Each gives one box, and the loop still reaches the Close.
    ProbeForm->Button->OnClick = [&](TObject*) {
        if (++clicks == 1)
            throw Exception("boom");
        throw 42;
    };
    ModalBoxCloser closer;
    WhenLoopRuns([] {
        QTest::mouseClick(ProbeForm->Button->Widget(), Qt::LeftButton);
        QTest::mouseClick(ProbeForm->Button->Widget(), Qt::LeftButton);
        ProbeForm->Close();
    });
    app.Run();
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(closer.Boxes().size(), 2u);
    EXPECT_EQ(closer.Boxes()[0].Text, "boom");
    EXPECT_EQ(closer.Boxes()[1].Text, "") << "anything but an Exception shows an empty message";
}

TEST(HandleException, OutsideACatchBlockShowsNothing)
{
    TApplication app;
    ModalBoxCloser closer;
    // No exception is in flight, so nothing is shown.
    app.HandleException(nullptr);
    EXPECT_TRUE(closer.Boxes().empty());
}

// Both boxes the system shows: an exception's, and its own message with OK and no icon.
class ModalBoxTest : public testing::TestWithParam<bool> {};

TEST_P(ModalBoxTest, ShowsTheTextWithTheTitleOneOkButtonAndNoIcon)
{
    const bool viaException = GetParam();
    // The tags are part of the expected text: box.Text must equal it with them included.
    const UnicodeString text = "Cannot open <b>port</b>: Error 2 No such file or directory";
    ModalBoxCloser closer;
    if (viaException) {
        TApplication app;
        app.ShowException(Exception(text));
    } else {
        EXPECT_EQ(MessageDlg(text, mtCustom, {mbOK}, 0), mrOK);
    }
    ASSERT_EQ(closer.Boxes().size(), 1u);
    const SeenBox& box = closer.Boxes()[0];
    EXPECT_EQ(box.Text, text);
    EXPECT_EQ(box.Title, Application->Title());
    EXPECT_FALSE(box.Title.isEmpty());
    EXPECT_EQ(box.Icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.Buttons, std::vector<QMessageBox::StandardButton>{QMessageBox::Ok});
}

INSTANTIATE_TEST_SUITE_P(Boxes, ModalBoxTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ShowException" : "MessageDlg"; });

TEST(Title, IsTheExecutableName)
{
    EXPECT_EQ(Application->Title(), "pelisko_tests");
}
