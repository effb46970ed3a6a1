/*
 * Tests GuardedEntry and the way the executable handles command-line arguments. A form fails in
 * its constructor or in its description according to FailingStage, throwing whatever Raise holds.
 * Each failure must give exactly one message box with the exception's text, show no window, leave
 * the reference null and return zero. A normal run shows one window until a timer closes it.
 * Child-process tests start a scripted program or the real executable with Qt and other arguments,
 * and check that it still opens the port at the rate from the settings.
 */
#include <gtest/gtest.h>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <stdexcept>
#include "platform/Application.h"
#include "tests/probe/ChildTerminal.h"
#include "tests/support/ModalBoxCloser.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"
#include "window/Entry.h"

using namespace std::chrono_literals;

namespace {

// A form that fails where the test says: in its constructor, in its description, or not at all.
enum class Stage { None, Constructor, Description };
// Each test sets both before GuardedEntry runs, since the form's constructor and LoadFormResource
// read them.
Stage FailingStage = Stage::None;
std::function<void()> Raise;

class TEntryForm : public TForm {
public:
    explicit TEntryForm(TComponent* AOwner) : TForm(AOwner)
    {
        if (FailingStage == Stage::Constructor)
            Raise();
    }
};
TEntryForm* EntryForm = nullptr;

void LoadFormResource(TEntryForm& Form)
{
    Form.SetCaption("Entry");
    Form.SetClientWidth(200);
    Form.SetClientHeight(100);
    Form.SetVisible(true);
    if (FailingStage == Stage::Description)
        Raise();
}

// Counts the windows shown, message boxes apart.
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    int Count() const { return FCount; }

protected:
    // Counts Show events of top-level widgets other than QMessageBox, so the error boxes from a
    // failed start are not counted. Returning false lets every event go on.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* widget = qobject_cast<QWidget*>(Watched);
        if (Event->type() == QEvent::Show && widget && widget->isWindow() && !qobject_cast<QMessageBox*>(widget))
            ++FCount;
        return false;
    }

private:
    int FCount = 0;
};

struct GuardCase {
    const char* name;
    // gtest then shows each case by its name.
    friend void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }
    Stage stage;
    std::function<void()> raise;
    const char* shownMessage;
};

class EntryGuard : public testing::TestWithParam<GuardCase> {};

TEST_P(EntryGuard, ShowsWhatEscapesTheFormsCreationShowsNoWindowAndReturnsZero)
{
    const GuardCase& c = GetParam();
    FailingStage = c.stage;
    Raise = c.raise;
    ModalBoxCloser boxes;
    ShownWindows shown;

    // GuardedEntry returns zero even when creation fails. EntryForm is passed by reference so it
    // can be set, and on failure left null.
    EXPECT_EQ(GuardedEntry(EntryForm), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, c.shownMessage);
    EXPECT_EQ(EntryForm, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(Application->ComponentCount(), 0) << "the failed form is gone";
    EXPECT_EQ(shown.Count(), 0);
}

// Exception and its derived types show their own message. An int or a std::runtime_error, which do
// not derive from Exception, is shown with empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryGuard,
    testing::Values(
        GuardCase{"ExceptionInTheConstructor", Stage::Constructor,
                  [] { throw Exception("The window cannot be made"); }, "The window cannot be made"},
        GuardCase{"DerivedExceptionInTheDescription", Stage::Description,
                  [] { throw EInvalidOperation("Unreadable description"); }, "Unreadable description"},
        GuardCase{"IntegerInTheConstructor", Stage::Constructor, [] { throw 42; }, ""},
        GuardCase{"StandardExceptionInTheDescription", Stage::Description,
                  [] { throw std::runtime_error("not for the operator"); }, ""}),
    [](const testing::TestParamInfo<GuardCase>& info) { return info.param.name; });

TEST(EntryGuard, ANormalRunShowsTheWindowUntilItClosesThenReturnsZero)
{
    FailingStage = Stage::None;
    ModalBoxCloser boxes;
    ShownWindows shown;
    QTimer closer;
    // Polls every 5 ms and closes the form's window once it is visible, which ends the loop so
    // GuardedEntry can return.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (EntryForm && EntryForm->Visible())
            EntryForm->Widget()->windowHandle()->close();
    });
    closer.start(5);

    EXPECT_EQ(GuardedEntry(EntryForm), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(shown.Count(), 1);
    ASSERT_NE(EntryForm, nullptr) << "the reference stays set after the run";
    EXPECT_EQ(Application->MainForm(), EntryForm);
    EXPECT_TRUE(Application->Terminated());
}

// Command-line arguments, some of them ones that Qt itself would take.
struct ArgumentsCase {
    const char* name;
    friend void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }
    QStringList arguments;
};

const char* const Com1At1200 = "[Config]\nCom Port=1\nBaud Rate=1200\n";

class ProgramArguments : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ProgramArguments, ChangeNothing)
{
    TChildTerminal terminal(TChildTerminal::Station);
    terminal.WriteSettings(Com1At1200);

    // Holds the report from the run with arguments. A second run without arguments must report the
    // same, so the arguments changed nothing in what the program reports.
    std::optional<QString> withArguments;
    {
        std::unique_ptr<TChildProgram> program = terminal.Start(ScriptedProgram(), GetParam().arguments);
        withArguments = program->WaitForReport("shown");
        ASSERT_TRUE(withArguments) << "the program did not come up";
        ASSERT_TRUE(terminal.WaitForPortOpen(*program));
        // A speed of 1200 can only come from the settings' Baud Rate, showing the program read
        // them despite the arguments.
        EXPECT_TRUE(PollUntil([&] { return terminal.Peer().SlaveSpeed() == 1200; }, 5s));
        program->Send("click-exit");
        ASSERT_TRUE(program->WaitForEnd(10s));
        EXPECT_TRUE(program->ExitedNormally());
        EXPECT_EQ(program->ExitCode(), 0);
    }
    // The first program object has been destroyed by now, after it exited, so the plain run starts
    // on the same terminal on its own.
    std::unique_ptr<TChildProgram> plain = terminal.Start(ScriptedProgram());
    EXPECT_EQ(plain->WaitForReport("shown"), withArguments) << "platform, style, direction and caption";
}

// Qt options, help flags, and a port name and file paths, none of which may change the port, the
// rate or the report.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramArguments,
    testing::Values(ArgumentsCase{"QtPlatform", {"-platform", "xcb"}},
                    ArgumentsCase{"QtStyle", {"-style", "windows"}},
                    ArgumentsCase{"QtReverse", {"-reverse"}},
                    ArgumentsCase{"Help", {"--help", "-h", "-v"}},
                    ArgumentsCase{"PortAndFiles", {"COM2", "Halverine.ini", "/dev/null", ""}}),
    [](const testing::TestParamInfo<ArgumentsCase>& info) { return info.param.name; });

// The real executable, given the same kinds of arguments including COM2, must still open the port
// named in the settings at 1200.
TEST(ProgramArguments, TheExecutableWithArgumentsOpensItsPortFromTheSettings)
{
    TChildTerminal terminal(TChildTerminal::Station);
    terminal.WriteSettings(Com1At1200);
    std::unique_ptr<TChildProgram> program =
        terminal.Start(RealProgram(), {"-platform", "xcb", "-reverse", "--help", "COM2"});
    ASSERT_TRUE(program->Started()) << "PELISKO_BIN: " << RealProgram().toStdString();
    ASSERT_TRUE(terminal.WaitForPortOpen(*program));
    EXPECT_TRUE(PollUntil([&] { return terminal.Peer().SlaveSpeed() == 1200; }, 5s));
    EXPECT_TRUE(program->Running());
}

} // namespace
