/*
 * Tests two component rules. An owner frees what it owns when deleted, newest first, with each
 * owned component's own children before the next sibling. SetFocus on a control whose widget is
 * not shown throws EInvalidOperation with a fixed message. Tracked logs its name when destroyed,
 * so the log gives the order of destruction.
 */
#include <gtest/gtest.h>
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Exception.h"
#include "tests/support/QtPrinters.h"

namespace {
struct Tracked : TComponent {
    Tracked(TComponent* owner, std::vector<UnicodeString>& log, const char* name) : TComponent(owner), Log(log)
    {
        SetName(QString::fromLatin1(name));
    }
    ~Tracked() override { Log.push_back(Name()); }
    std::vector<UnicodeString>& Log;
};
} // namespace

TEST(Components, OwnerFreesWhatItOwnsNewestFirst)
{
    std::vector<UnicodeString> log;
    auto* root = new Tracked(nullptr, log, "root");
    new Tracked(root, log, "a");
    auto* b = new Tracked(root, log, "b");
    new Tracked(b, log, "b1");
    delete root;
    // root logs first because its destructor body runs before the base class frees the owned
    // components; then b, its child b1, and last a.
    EXPECT_EQ(log, (std::vector<UnicodeString>{"root", "b", "b1", "a"}));
}

TEST(Components, FocusOnHiddenControlRaises)
{
    auto* host = new QWidget;
    // The widget's parent host is never shown, so the control counts as invisible.
    TWinControl control(nullptr, new QWidget(host));
    try {
        control.SetFocus();
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot focus a disabled or invisible window");
    }
    delete host;
}
