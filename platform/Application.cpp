#include "platform/Application.h"
#include "platform/Synchronize.h"
#include <QApplication>
#include <QEventLoop>
#include <cstring>
#include <exception>
#include "platform/Dialogs.h"
#include "platform/EventDispatch.h"

namespace {
// The application whose HandleException receives the exceptions of event handlers.
TApplication* EventHandlerOwner = nullptr;
} // namespace

TApplication::TApplication() : TComponent(nullptr)
{
    EventHandlerOwner = this;
    SetEventExceptionHandler([this](TObject* Sender) { HandleException(Sender); });
}

TApplication::~TApplication()
{
    if (EventHandlerOwner == this) {
        EventHandlerOwner = nullptr;
        SetEventExceptionHandler({});
    }
}

// Out of line on purpose: seen next to an inlined constructor, the compiler may treat
// stores made before the object's lifetime begins as dead and drop the zero fill.
void* TApplication::AllocateZeroed(std::size_t Size)
{
    void* storage = ::operator new(Size);
    std::memset(storage, 0, Size);
    return storage;
}

void TApplication::Release(void* Storage) { ::operator delete(Storage); }

void TApplication::FormMade(TForm* Form)
{
    Form->FCreating = true;
    Form->FLoading = true;
}

void TApplication::FormCreated(TForm* Form)
{
    Form->FLoading = false;
    DispatchEvent(Form, Form->OnCreate);
    Form->FCreating = false;
    if (!FMainForm)
        FMainForm = Form;
    if (Form->FShowWhenCreated)
        Form->ShowWindow();
}

void TApplication::Run()
{
    if (!FMainForm || FTerminated)
        return;
    QEventLoop loop;
    FRunLoop = &loop;
    loop.exec();
    FRunLoop = nullptr;
    // From here on a worker's synchronous call waits for ever instead of reaching a form
    // that is about to be destroyed.
    StopServingSynchronize();
}

void TApplication::Terminate()
{
    FTerminated = true;
    if (FRunLoop)
        FRunLoop->exit();
}

void TApplication::ShowException(const Exception& E) { MessageDlg(E.Message(), mtCustom, {mbOK}, 0); }

void TApplication::HandleException(TObject*)
{
    const std::exception_ptr escaped = std::current_exception();
    if (!escaped)
        return;
    try {
        std::rethrow_exception(escaped);
    } catch (const Exception& E) {
        ShowException(E);
    } catch (...) {
        ShowException(Exception(UnicodeString()));
    }
}

UnicodeString TApplication::Title() const
{
    return QCoreApplication::instance() ? QCoreApplication::applicationName() : UnicodeString();
}

void TApplication::FreeForms()
{
    Terminate();
    FMainForm = nullptr;
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
}

TApplication* TApplicationAccess::Get()
{
    // The forms hold widgets, which must go while the Qt application still exists; the
    // object itself stays, since a worker thread may still ask whether it has terminated.
    static TApplication* const application = [] {
        qAddPostRoutine([] { Application->FreeForms(); });
        return new TApplication;
    }();
    return application;
}

const TApplicationAccess Application;
