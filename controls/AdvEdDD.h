// Drag and drop of the typed edit: drop target and source, the dragged data and its formats.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/DragDrop.h"

class TAdvEdit;

namespace AdvEdDD {

// The rich-text format (registered when a target first looks at a drop) and the switch that
// would allow rich-text drops; it stays off, so rich text is neither taken nor given.
UINT RichTextFormat();
extern bool AllowRichTextDrops;

// The formats a dragged edit text is offered in: 0 CF_TEXT, 1 CF_UNICODETEXT, 2 rich text.
class TSourceEnumFormatEtc {
 public:
  // Hands out up to Count formats from the current index; true when all Count were given.
  bool Next(int Count, std::vector<UINT>& Formats, int& Fetched);
  bool Skip(int N);
  void Reset() { Index_ = 0; }
  TSourceEnumFormatEtc Clone() const { return TSourceEnumFormatEtc(); }
  int GetIndex() const { return Index_; }

 private:
  int Index_ = 0;
};

// Whether the dragged text is given in Format: CF_TEXT and CF_UNICODETEXT only.
bool QueryGetData(UINT Format);
// The data object of a text drag: the text as 8-bit text and as UTF-16, each zero-ended.
TDataObject SourceDataObject(const std::string& Text);

class TAEDropSource : public IDropSource {
 public:
  int QueryContinueDrag(bool EscapePressed, int KeyState) override;
  void GiveFeedback(int Effect) override { FeedbackWasNone = Effect == DROPEFFECT_NONE; }
  bool FeedbackWasNone = false;
};

// Runs a drag of Text; DRAGDROP_S_CANCEL also when the last feedback had no effect.
int StartTextDrag(const std::string& Text, const std::string& RichText, int Allowed, int& Effect);

class TAEDropTarget : public IDropTarget {
 public:
  int DragEnter(const TDataObject& Data, int KeyState, TPoint Pt, int Allowed) override;
  int DragOver(int KeyState, TPoint Pt, int Allowed) override;
  void DragLeave() override {}
  int Drop(const TDataObject& Data, int KeyState, TPoint Pt, int Allowed) override;

  // False when the target refused the text: the drop then reports no effect.
  virtual bool DropText(TPoint, const std::string&) { return true; }
  virtual void DropRTF(TPoint, const std::string&) {}
  virtual void DropFiles(TPoint, const std::vector<std::string>&) {}
  virtual void DragOverTarget(TPoint, bool& Allow) { Allow = true; }
  bool GetAccept() const { return Accept_; }

 private:
  int EffectFor(int KeyState) const;
  bool Accept_ = false;
};

}  // namespace AdvEdDD

class TEditDropTarget : public AdvEdDD::TAEDropTarget {
 public:
  explicit TEditDropTarget(TAdvEdit* Edit) : Edit_(Edit) {}
  bool DropText(TPoint Pt, const std::string& Text) override;
  void DragOverTarget(TPoint Pt, bool& Allow) override;

 private:
  TAdvEdit* Edit_;
};
