/*
 * Carries text out of the edit and takes dropped text or files in. StartTextDrag packs the text
 * with SourceDataObject and runs DoDragDrop, with TAEDropSource deciding when the drag ends. On
 * the receiving side DragEnter judges the data once, and DragOver and Drop rely on that stored
 * answer, so DragEnter must come first. TEditDropTarget turns screen points into client points for
 * the edit.
 */
#include "controls/AdvEdDD.h"

#include "controls/AdvEdit.h"
#include "platform/core/SysUtils.h"

namespace AdvEdDD {

bool AllowRichTextDrops = false;

UINT RichTextFormat() {
  static UINT Id = RegisterClipboardFormat("Rich Text Format");
  return Id;
}

bool TSourceEnumFormatEtc::Next(int Count, std::vector<UINT>& Formats, int& Fetched) {
  const UINT All[3] = {CF_TEXT, CF_UNICODETEXT, RichTextFormat()};
  Fetched = 0;
  Formats.clear();
  while (Fetched < Count && Index_ <= 2) {
    Formats.push_back(All[Index_++]);
    ++Fetched;
  }
  return Fetched == Count;
}

bool TSourceEnumFormatEtc::Skip(int N) {
  // An overlong skip stops at 3, just past the last format. From index 1, Skip(2) reaches 3 and is
  // true; Skip(3) would reach 4 and is false.
  Index_ += N;
  if (Index_ < 4) return true;
  Index_ = 3;
  return false;
}

bool QueryGetData(UINT Format) { return Format == CF_TEXT || Format == CF_UNICODETEXT; }

TDataObject SourceDataObject(const std::string& Text) {
  TDataObject D;
  D.SetData(CF_TEXT, Text + std::string(1, '\0'));
  WideString W = UTF8Decode(Text);
  // The size is in bytes, two for each UTF-16 unit: "Ab" gives 4 here and 6 with its zero.
  std::string Bytes(reinterpret_cast<const char*>(W.data()), W.size() * 2);
  Bytes.append(2, '\0');
  D.SetData(CF_UNICODETEXT, Bytes);
  return D;
}

int TAEDropSource::QueryContinueDrag(bool EscapePressed, int KeyState) {
  if (EscapePressed) return DRAGDROP_S_CANCEL;
  if (KeyState & MK_LBUTTON) return 0;
  return DRAGDROP_S_DROP;
}

int StartTextDrag(const std::string& Text, const std::string&, int Allowed, int& Effect) {
  TAEDropSource Source;
  TDataObject Data = SourceDataObject(Text);
  Effect = DROPEFFECT_NONE;
  int R = DoDragDrop(Data, &Source, Allowed, &Effect);
  return Source.FeedbackWasNone ? DRAGDROP_S_CANCEL : R;
}

int TAEDropTarget::EffectFor(int KeyState) const {
  if (!Accept_) return DROPEFFECT_NONE;
  // The keys are read at each call, so pressing Ctrl during the drag turns a move into a copy.
  return (KeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

int TAEDropTarget::DragEnter(const TDataObject& Data, int KeyState, TPoint, int) {
  RichTextFormat();
  Accept_ = Data.HasFormat(CF_TEXT) || Data.HasFormat(CF_HDROP);
  return EffectFor(KeyState);
}

int TAEDropTarget::DragOver(int KeyState, TPoint Pt, int) {
  int E = EffectFor(KeyState);
  bool Allow = true;
  DragOverTarget(Pt, Allow);
  return Allow ? E : DROPEFFECT_NONE;
}

int TAEDropTarget::Drop(const TDataObject& Data, int KeyState, TPoint Pt, int) {
  if (!Accept_) return DROPEFFECT_NONE;
  // A refused text reports no effect, so that a moving source keeps it.
  if (Data.HasFormat(CF_TEXT) && !DropText(Pt, Data.GetText())) return DROPEFFECT_NONE;
  if (Data.HasFormat(CF_HDROP)) DropFiles(Pt, Data.GetFiles());
  return EffectFor(KeyState);
}

}  // namespace AdvEdDD

void TEditDropTarget::DragOverTarget(TPoint Pt, bool& Allow) {
  Allow = true;
  Edit_->MoveDropCaret(Edit_->ScreenToClient(Pt));
}

bool TEditDropTarget::DropText(TPoint Pt, const std::string& Text) {
  return Edit_->DropTextAt(Edit_->ScreenToClient(Pt), Text);
}
