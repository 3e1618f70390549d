// The drop target and source of the grid's drag and drop, over the platform's service.
#include "grid/AsgDD.h"

#include "grid/AdvGrid.h"
#include "platform/framework/Clipbrd.h"

// The static runs the registration once, on the first call; later calls return the same number.
UINT CF_GRIDCOLUMN() {
  static const UINT F = RegisterClipboardFormat("Grid Column");
  return F;
}

TShiftState ShiftStateOfKeys(int KeyState) {
  TShiftState S;
  if (KeyState & MK_CONTROL) S.Include(ssCtrl);
  if (KeyState & MK_SHIFT) S.Include(ssShift);
  if (KeyState & MK_ALT) S.Include(ssAlt);
  if (KeyState & MK_LBUTTON) S.Include(ssLeft);
  if (KeyState & MK_RBUTTON) S.Include(ssRight);
  return S;
}

// Ctrl is tested first, so it wins over an allowed move.
int DropEffectFromKeys(TShiftState Shift, int Allowed) {
  if (Shift.Contains(ssCtrl)) return DROPEFFECT_COPY;
  if (Allowed & DROPEFFECT_MOVE) return DROPEFFECT_MOVE;
  return DROPEFFECT_COPY;
}

TDataObject MakeSourceData(const std::string& Text, const std::string& Rtf, Integer Column) {
  TDataObject D;
  if (!Text.empty()) {
    D.SetText(Text);
    WideString W = UTF8Decode(Text);
    std::string U;
    // Each UTF-16 unit is written low byte first, so 'A' gives 41 00 in hex. The two zero bytes
    // after the loop end the text, as this format requires.
    for (char16_t C : W) U += static_cast<char>(C & 0xFF), U += static_cast<char>(C >> 8);
    U.append(2, '\0');
    D.SetData(CF_UNICODETEXT, U);
    if (!Rtf.empty() && GetRTFDropEnabled()) D.SetRtf(Rtf);
  }
  // -1 stands for no column.
  if (Column != -1) {
    std::string B(4, '\0');
    // The index travels as four bytes, lowest first: 258 gives 02 01 00 00. Drop puts it together
    // in the same order, so both loops must change together.
    for (int i = 0; i < 4; ++i) B[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(Column) >> (8 * i)) & 0xFF);
    D.SetData(CF_GRIDCOLUMN(), B);
    if (Text.empty()) D.SetText(std::string());
  }
  return D;
}

void TASGDropTarget::ReadFormats(const TDataObject& Data) {
  Formats = TDropFormats();
  if (Data.HasFormat(CF_TEXT)) Formats.Include(dfText);
  if (Data.HasFormat(CF_HDROP)) Formats.Include(dfFiles);
  if (Data.HasFormat(CF_RTF())) Formats.Include(dfRTF);
  if (Data.HasFormat(CF_GRIDCOLUMN())) Formats.Include(dfColumn);
  // A column alone does not make Ok true. A column drag passes through the empty text that
  // MakeSourceData adds, so turning AcceptText off refuses columns as well.
  Ok = (Formats.Contains(dfText) && AcceptText) || (Formats.Contains(dfFiles) && AcceptFiles) ||
       (Formats.Contains(dfRTF) && GetRTFDropEnabled() && AcceptText);
}

int TASGDropTarget::DragEnter(const TDataObject& Data, int KeyState, TPoint Pt, int Allowed) {
  (void)Pt;
  // DragOver receives no data and relies on the Ok and Formats stored here, so this must come
  // before the hook.
  ReadFormats(Data);
  const int Effect = Ok ? DropEffectFromKeys(ShiftStateOfKeys(KeyState), Allowed) : DROPEFFECT_NONE;
  DragEnterTarget();
  return Effect;
}

namespace {

// A target goes with its control, and the control's window with it: a handler called by the
// target may free both, after which the target reads nothing of its own.
class TTargetWatch {
 public:
  TTargetWatch(IDropTarget* Target, TPoint Pt) {
    // A window is watched just when this target is the one registered at the point; otherwise Gone
    // stays false. The watch must be made before the hook runs, as the window may be gone
    // afterwards.
    if (DropTargetAt(Pt, &Wnd_) != Target) Wnd_ = nullptr;
  }
  bool Gone() const { return Wnd_ && !IsWindow(Wnd_); }

 private:
  HWND Wnd_ = nullptr;
};

}  // namespace

int TASGDropTarget::DragOver(int KeyState, TPoint Pt, int Allowed) {
  int Effect = Ok ? DropEffectFromKeys(ShiftStateOfKeys(KeyState), Allowed) : DROPEFFECT_NONE;
  bool Accept = Effect != DROPEFFECT_NONE;
  const TTargetWatch Watch(this, Pt);
  DragOverTarget(Pt, Accept, Formats);
  // The hook can refuse by clearing Accept but cannot turn a missing effect into one. Effect is a
  // local, so returning it is still valid when the hook has freed the target.
  if (Watch.Gone() || !Accept) Effect = DROPEFFECT_NONE;
  return Effect;
}

void TASGDropTarget::DragLeave() { DragLeaveTarget(); }

int TASGDropTarget::Drop(const TDataObject& Data, int KeyState, TPoint Pt, int Allowed) {
  // Read again: a drop from another program may come without an enter of its own.
  ReadFormats(Data);
  if (!Ok) return DROPEFFECT_NONE;
  // Both members are set before the hooks: a hook may clear Taken, and it can read DropEffect to
  // learn whether data is moved or copied.
  Taken = true;
  DropEffect = DropEffectFromKeys(ShiftStateOfKeys(KeyState), Allowed);
  const TTargetWatch Watch(this, Pt);
  // A column excludes the other formats, including the empty text listed with it. Data shorter
  // than four bytes leaves the column at -1.
  if (Formats.Contains(dfColumn)) {
    const std::string B = Data.GetData(CF_GRIDCOLUMN());
    Integer Column = -1;
    if (B.size() >= 4) {
      uint32_t V = 0;
      // The cast through unsigned char keeps bytes above 127 from extending their sign into the
      // higher bits.
      for (int i = 0; i < 4; ++i) V |= static_cast<uint32_t>(static_cast<unsigned char>(B[static_cast<size_t>(i)])) << (8 * i);
      Column = static_cast<Integer>(V);
    }
    DropColumn(Pt, Column);
  } else {
    // Rich text is preferred and plain text is the fallback, so one of the two hooks runs. Files
    // may follow in the same drop.
    if (Formats.Contains(dfRTF) && GetRTFDropEnabled()) {
      std::string R = Data.GetRtf();
      if (const size_t Z = R.find('\0'); Z != std::string::npos) R.resize(Z);
      DropRTF(Pt, R);
    } else if (Formats.Contains(dfText)) {
      DropText(Pt, Data.GetText());
    }
    // The watch is asked first, since Formats is a member and may not be read once the target is
    // freed.
    if (!Watch.Gone() && Formats.Contains(dfFiles)) DropFiles(Pt, Data.GetFiles());
  }
  // A target freed by its own handler (with its grid) took nothing the source may delete.
  if (Watch.Gone()) return DROPEFFECT_NONE;
  return Taken ? DropEffect : DROPEFFECT_NONE;
}

int TASGDropSource::QueryContinueDrag(bool EscapePressed, int KeyState) {
  // The hook runs on every query, before the decision. Escape wins over a held button; 0 keeps the
  // drag going, and releasing the left button drops.
  DragContinues();
  if (EscapePressed) return DRAGDROP_S_CANCEL;
  if (KeyState & MK_LBUTTON) return 0;
  return DRAGDROP_S_DROP;
}

void TASGDropSource::GiveFeedback(int Effect) {
  // RunDrag reads this after the loop, so it holds the last feedback of the drag.
  NoEffect = Effect == DROPEFFECT_NONE;
  EffectChanged(Effect);
}

namespace {

int RunDrag(TASGDropSource* Source, const TDataObject& Data, int Allowed, int& Effect) {
  Effect = DROPEFFECT_NONE;
  const int R = DoDragDrop(Data, Source, Allowed, &Effect);
  // When the last feedback was no effect, the drag counts as cancelled whatever the service
  // returned.
  return Source->NoEffect ? DRAGDROP_S_CANCEL : R;
}

}  // namespace

int StartTextDrag(TASGDropSource* Source, const std::string& Text, const std::string& Rtf, int Allowed, int& Effect) {
  return RunDrag(Source, MakeSourceData(Text, Rtf, -1), Allowed, Effect);
}

int StartColumnDrag(TASGDropSource* Source, Integer Column, int Allowed, int& Effect) {
  return RunDrag(Source, MakeSourceData(std::string(), std::string(), Column), Allowed, Effect);
}

void InitGridOle() {}
