// What the problem-report tests read of the dialog's HTML texts, in a unit of its own: the
// mini-HTML names clash with the dialogs'.
#include <string>

#include "editor/ErrorForm.h"
#include "htmltext/HTMLText.h"

std::string ErrorLines(TfError* D) {
  std::string s;
  TStrings* l = D->lError->GetHTMLText();
  for (int i = 0; i < l->GetCount(); ++i) s += "[" + l->Get(i) + "]";
  return s;
}

std::string ErrorPlainText(TfError* D) { return D->lError->GetPlainText(); }
