// The editor's plain message boxes (fixed English texts, an OK button only).
//
// The dialogs layer does not exist yet, so the box goes through one replaceable function:
// tests install their own answer, and the main window will install the framework's box.
#pragma once

#include <functional>

#include "platform/core/Types.h"

using TMessageBoxHook = std::function<void(const AnsiString& Text)>;

// Shows Text in a modal box with an OK button (through the installed hook; without one the
// text goes to the standard error stream so that it is never lost).
void ShowEditorMessage(const AnsiString& Text);

// Installs Hook (an empty function restores the default) and returns the previous one.
TMessageBoxHook SetEditorMessageHook(TMessageBoxHook Hook);
