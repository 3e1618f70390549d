// The six status boxes of the main window: their state fields and pictures (a unit of its own:
// the image button's names clash with the grid's).
#pragma once

#include "editor/Unit2.h"

namespace StatusBoxes {

extern const char* const ActiveValid;
extern const char* const Inactive;
extern const char* const ActiveInvalid;

enum TBox { bxConnection1, bxConnection2, bxStructure, bxData, bxReports, bxEmails };

// Sets the box's state field and the picture for that state.
void SetBoxState(TForm2& Form, TBox Box, const AnsiString& State);
// The box a connection caption names: exactly "Connection1" or "Connection2"; any other
// caption names none and changes nothing.
void SetConnectionBoxState(TForm2& Form, const AnsiString& Caption, const AnsiString& State);

}  // namespace StatusBoxes
