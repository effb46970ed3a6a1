#pragma once

// Plays the operator of the program's main window for tests that run the program as a
// child process. It reads one command per line from standard input:
//   click-exit   click-logon   escape-on-button   close   close-box
// and writes one report per line to standard output:
//   shown platform=<name> style=<name> direction=<ltr|rtl> title=<caption>
//                           once the main window is on screen
//   box <text>              a modal message box has appeared
//   box-closed              and has gone again
//   request <command> <ns>  CLOCK_MONOTONIC just before the command acts
//   acted <command> <ns>    and once its events have been handled (an "Exit" click after its pause)
//   unknown <line>          a command it does not know
// At the end of its input (the test has gone) the process ends at once.
void StartScriptedOperator();
