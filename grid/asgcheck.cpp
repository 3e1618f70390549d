/*
 * Supplies pass-through defaults for a checker and runs one cell's validation, where the callback
 * gets the corrected text by reference and may change it again, and an empty callback counts as
 * valid.
 */
#include "grid/asgcheck.h"

std::string TAdvStringGridCheck::MarkError(int, int, const std::string& S) { return S; }

std::string TAdvStringGridCheck::Correct(int, int, const std::string& S) { return S; }

bool CheckCellText(TAdvStringGridCheck* Checker, int ACol, int ARow, std::string& Value,
                   const std::function<bool(std::string& Value)>& Validate) {
  if (Checker && Checker->GetAutoCorrect()) Value = Checker->Correct(ACol, ARow, Value);
  bool Valid = Validate ? Validate(Value) : true;
  if (Checker && Checker->GetAutoMarkError()) Value = Checker->MarkError(ACol, ARow, Value);
  return Valid;
}
