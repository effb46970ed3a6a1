/*
 * Checks how key presses and input-method text reach the memo's OnKeyPress handler, and what the
 * memo does with each key afterwards. The fixture puts the memo and a QLineEdit inside a
 * HostWindow, shows and activates the window, and gives the memo focus. The handler records each
 * key in Seen and, when Replace is set, lets it change the key before the memo acts on it.
 * HostWindow records any key the memo passes on to the form, and the destructor clears the
 * exception handler that one test installs.
 */
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>
#include "platform/EventDispatch.h"
#include "platform/Memo.h"
#include "platform/MemoView.h"
#include "tests/support/QtPrinters.h"

namespace {

// The form around the memo: records the keys that the memo passes on to it.
class HostWindow : public QWidget {
public:
    std::vector<int> PassedKeys;

protected:
    void keyPressEvent(QKeyEvent* Event) override { PassedKeys.push_back(Event->key()); }
};

class MemoKeys : public testing::Test {
protected:
    MemoKeys()
    {
        auto* layout = new QVBoxLayout(&Host);
        Memo.Widget()->setParent(&Host);
        layout->addWidget(Memo.Widget());
        layout->addWidget(Next);
        // Key is taken by reference, so whatever Replace returns is what the memo goes on to
        // handle; zero means nothing is inserted.
        Memo.OnKeyPress = [this](TObject* Sender, WideChar& Key) {
            EXPECT_EQ(Sender, &Memo);
            Seen.push_back(Key);
            if (Replace)
                Key = Replace(Key);
        };
        Host.show();
        QApplication::setActiveWindow(&Host);
        // Simulated keys need an active window; the test fails if activation takes longer than
        // 10000 ms.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Host, 10000));
        Memo.SetFocus();
    }
    // SetEventExceptionHandler is set outside the fixture, so it is reset here to keep one test's
    // handler from reaching the next.
    ~MemoKeys() override { SetEventExceptionHandler({}); }

    QWidget* Editor() { return Memo.Widget(); }
    QString Text()
    {
        // Relies on the memo's widget being a MemoView.
        const MemoText& text = static_cast<MemoView*>(Editor())->Text();
        return text.TextBetween({}, text.End());
    }

    HostWindow Host;
    TMemo Memo{nullptr};
    QLineEdit* Next = new QLineEdit(&Host);
    std::vector<WideChar> Seen;
    std::function<WideChar(WideChar)> Replace;
};

TEST_F(MemoKeys, TypedCharacterReachesTheHandlerAndIsInserted)
{
    QTest::keyClicks(Editor(), "ab");
    EXPECT_EQ(Seen, (std::vector<WideChar>{u'a', u'b'}));
    EXPECT_EQ(Memo.Lines()->Get(0), "ab");
}

TEST_F(MemoKeys, ZeroedKeyIsNotInsertedAndChangedKeyIsInsertedChanged)
{
    // 'x' becomes zero and is dropped; every other key becomes 'Y'. So "xax" inserts one 'Y', from
    // the 'a'.
    Replace = [](WideChar Key) -> WideChar { return Key == u'x' ? 0 : u'Y'; };
    QTest::keyClicks(Editor(), "xax");
    EXPECT_EQ(Seen, (std::vector<WideChar>{u'x', u'a', u'x'}));
    EXPECT_EQ(Text(), "Y");
}

TEST_F(MemoKeys, KeysGiveTheirCharacterCodes)
{
    struct Case {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        WideChar Expected;
    };
    // Control with a letter gives the letter's place in the alphabet: A is 1, C is 3, and Z is
    // 0x1A even with Shift held. Control with '[' gives 0x1B. Return and keypad Enter both give
    // '\r'.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, u'\r'},
        {Qt::Key_Enter, Qt::KeypadModifier, u'\r'},
        {Qt::Key_Backspace, Qt::NoModifier, 0x08},
        {Qt::Key_A, Qt::ControlModifier, 0x01},
        {Qt::Key_C, Qt::ControlModifier, 0x03},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0x1A},
        {Qt::Key_BracketLeft, Qt::ControlModifier, 0x1B},
    };
    // Zeroing every key keeps the text unchanged from one case to the next.
    Replace = [](WideChar) -> WideChar { return 0; };
    for (const Case& c : cases) {
        Seen.clear();
        QTest::keyClick(Editor(), c.Key, c.Modifiers);
        EXPECT_EQ(Seen, (std::vector<WideChar>{c.Expected})) << "key " << std::hex << c.Key;
    }
    EXPECT_EQ(Text(), "") << "every key was zeroed";
}

TEST_F(MemoKeys, ControlCombinationLeftUnchangedRunsItsEditingAction)
{
    Memo.Lines()->Append("one");
    Memo.Lines()->Append("two");
    QApplication::clipboard()->clear();
    QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Editor(), Qt::Key_C, Qt::ControlModifier);
    // The handler sees the control codes even though it leaves them unchanged.
    EXPECT_EQ(Seen, (std::vector<WideChar>{0x01, 0x03}));
    EXPECT_EQ(QApplication::clipboard()->text(), "one\ntwo\n") << "Ctrl+A selected all, Ctrl+C copied it";
    EXPECT_EQ(Text(), "one\ntwo\n") << "no control character was inserted";
}

TEST_F(MemoKeys, InputMethodTextIsTypedCharacters)
{
    Replace = [](WideChar Key) -> WideChar { return Key == u'x' ? 0 : Key; };
    QInputMethodEvent commit;
    // The three committed characters reach the handler one at a time, and only the 'x' is dropped
    // by Replace.
    commit.setCommitString(QString::fromUtf8("\u00e9x\u20ac"));
    QApplication::sendEvent(Editor(), &commit);
    EXPECT_EQ(Seen, (std::vector<WideChar>{0xE9, u'x', 0x20AC}));
    EXPECT_EQ(Text(), QString::fromUtf8("\u00e9\u20ac"));
}

TEST_F(MemoKeys, EnterLeftAloneStartsANewLine)
{
    QTest::keyClicks(Editor(), "a");
    QTest::keyClick(Editor(), Qt::Key_Return);
    QTest::keyClicks(Editor(), "b");
    EXPECT_EQ(Memo.Lines()->Count(), 2);
    EXPECT_EQ(Memo.Lines()->Get(1), "b");
}

TEST_F(MemoKeys, CharacterAboveTheBasicPlaneComesAsTwoSurrogates)
{
    const QString face = QString::fromUcs4(U"\U0001F600");
    // The key code is 0 and the event carries only text, as an input method would send it.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, face);
    QApplication::sendEvent(Editor(), &press);
    // U+1F600 takes two UTF-16 units, and each reaches the handler separately. The stored line
    // still reads back as the single character.
    EXPECT_EQ(Seen, (std::vector<WideChar>{face[0].unicode(), face[1].unicode()}));
    EXPECT_EQ(Memo.Lines()->Get(0), face);
}

TEST_F(MemoKeys, TabMovesTheFocusOn)
{
    QTest::keyClick(Editor(), Qt::Key_Tab);
    // Tab never reaches the handler; it moves focus to Next.
    EXPECT_TRUE(Seen.empty());
    EXPECT_TRUE(Next->hasFocus());
    EXPECT_EQ(Text(), "");
}

TEST_F(MemoKeys, EscapeIsACharacterAndStaysInTheMemo)
{
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_EQ(Seen, (std::vector<WideChar>{0x1B}));
    EXPECT_TRUE(Host.PassedKeys.empty()) << "the form's cancel button must not see it";
    EXPECT_EQ(Memo.Lines()->Get(0), QString(QChar(0x1B))) << "left unchanged, it is typed like any character";

    // Even when the handler zeroes Escape, the key is not passed on to the form.
    Replace = [](WideChar) -> WideChar { return 0; };
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_TRUE(Host.PassedKeys.empty());
    EXPECT_EQ(Memo.Lines()->Get(0), QString(QChar(0x1B)));
}

TEST_F(MemoKeys, HandlerThatRaisesReachesTheApplicationAndInsertsNothing)
{
    int handled = 0;
    // The raised exception reaches this handler with the memo as sender, exactly once for one key.
    SetEventExceptionHandler([&](TObject* Sender) {
        EXPECT_EQ(Sender, &Memo);
        ++handled;
    });
    Replace = [](WideChar) -> WideChar { throw std::runtime_error("handler failed"); };
    QTest::keyClicks(Editor(), "k");
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(Text(), "");
}

} // namespace
