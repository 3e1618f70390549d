/*
 * Keeps the stored state of a status box and its picture in step. SetBoxState gets the button, the
 * state string and the picture names of a box from one table, stores the state and then changes
 * the picture if needed. Connection boxes can also be addressed by tree caption, where an unknown
 * caption changes nothing.
 */
#include "editor/Unit2StatusBoxes.h"

#include "editor/ImgButton.h"

namespace StatusBoxes {

const char* const ActiveValid = "activeValid";
const char* const Inactive = "inactive";
const char* const ActiveInvalid = "activeInvalid";

namespace {

struct TBoxRef {
  TImgButton* Button;
  AnsiString* State;
  const char* Base;
  const char* InactivePicture;
  const char* InvalidPicture;  // none: the box is never invalid
};

TBoxRef Box(TForm2& F, TBox B) {
  switch (B) {
    case bxConnection1:
      return {F.Connection1, &F.Connection1Status, "CON", "CONIA", "CONBROK"};
    case bxConnection2:
      return {F.Connection2, &F.Connection2Status, "CON", "CONIA", "CONBROK"};
    case bxStructure:
      return {F.Structure, &F.StructureStatus, "STRUCT", "STRUCTIA", nullptr};
    case bxData:
      return {F.Data, &F.DataStatus, "DATA", "DATAIA", nullptr};
    case bxReports:
      return {F.Reports, &F.ReportsStatus, "REP", "REPIA", "REPBROK"};
    default:
      return {F.Emails, &F.EmailsStatus, "EMAILS", "EMAILSIA", "EMAILSBROK"};
  }
}

}  // namespace

void SetBoxState(TForm2& Form, TBox B, const AnsiString& State) {
  const TBoxRef box = Box(Form, B);
  *box.State = State;
  // Structure and Data have no invalid picture, so ActiveInvalid is stored for them while the
  // picture shown stays. A state other than the two tested gets the base picture.
  const char* picture = State == Inactive ? box.InactivePicture : State == ActiveInvalid ? box.InvalidPicture : box.Base;
  if (picture && box.Button->GetImageResource() != picture) box.Button->SetImageResource(picture);
}

void SetConnectionBoxState(TForm2& Form, const AnsiString& Caption, const AnsiString& State) {
  if (Caption == "Connection1") SetBoxState(Form, bxConnection1, State);
  if (Caption == "Connection2") SetBoxState(Form, bxConnection2, State);
}

}  // namespace StatusBoxes
