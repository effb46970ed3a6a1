#pragma once
#include "platform/Application.h"
#include "platform/Exception.h"

// The program entry's steps inside its guard: whatever escapes is shown in the
// application's exception dialog (anything that is no Exception, with an empty message),
// and the entry returns 0 in every case.
template <class TFormClass>
int GuardedEntry(TFormClass*& FormReference)
{
    try {
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->CreateForm(FormReference);
        Application->Run();
    } catch (const Exception& E) {
        Application->ShowException(E);
    } catch (...) {
        try {
            throw Exception(UnicodeString());
        } catch (const Exception& E) {
            Application->ShowException(E);
        }
    }
    return 0;
}
