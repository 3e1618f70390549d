// Drop target registry, data objects and the synchronous drag of the headless backend.
#include "platform/framework/DragDrop.h"

#include <algorithm>

namespace {

// Built on first use, so a static initialiser elsewhere can already register. The pointers are
// borrowed: erasing an entry does not delete its target.
std::map<HWND, IDropTarget*>& Targets() {
  static std::map<HWND, IDropTarget*> T;
  return T;
}

// Set tells a queued empty path from no path at all, which Steps alone cannot.
struct TQueued {
  std::vector<TDragStep> Steps;
  bool Cancel = false;
  bool Set = false;
};

TQueued& Queued() {
  static TQueued Q;
  return Q;
}

TNativeDragDrop& Native() {
  static TNativeDragDrop N;
  return N;
}

// Where an external drag currently is.
IDropTarget* ExternalTarget = nullptr;

}  // namespace

void TDataObject::SetDataFrom(UINT Format, const void* Bytes, size_t Size) {
  // Null or zero-sized data still creates the entry, so HasFormat answers true while GetData gives
  // an empty string.
  Data_[Format] = Bytes && Size ? std::string(static_cast<const char*>(Bytes), Size) : std::string();
}

std::string TDataObject::GetData(UINT Format) const {
  auto It = Data_.find(Format);
  return It == Data_.end() ? std::string() : It->second;
}

std::vector<UINT> TDataObject::GetFormats() const {
  std::vector<UINT> R;
  for (auto& [K, V] : Data_) R.push_back(K);
  return R;
}

std::string TDataObject::GetText() const {
  std::string T = GetData(CF_TEXT);
  size_t Z = T.find('\0');
  if (Z != std::string::npos) T.resize(Z);
  return T;
}

void TDataObject::SetFiles(const std::vector<std::string>& Files) {
  std::string B;
  for (const auto& F : Files) {
    // An empty name would read back as the end of the list and an inner zero byte would split a
    // name, so both are dropped: "a", "", "b" is stored as a, 0, b, 0, 0.
    if (F.empty() || F.find('\0') != std::string::npos) continue;
    B += F;
    B += '\0';
  }
  B += '\0';
  SetData(CF_HDROP, B);
}

std::vector<std::string> TDataObject::GetFiles() const {
  std::vector<std::string> R;
  std::string B = GetData(CF_HDROP);
  size_t I = 0;
  while (I < B.size()) {
    size_t Z = B.find('\0', I);
    if (Z == std::string::npos) Z = B.size();  // an unterminated last name ends with the data
    if (Z == I) break;
    R.push_back(B.substr(I, Z - I));
    I = Z + 1;
  }
  return R;
}

int IDropSource::QueryContinueDrag(bool EscapePressed, int KeyState) {
  if (EscapePressed) return DRAGDROP_S_CANCEL;
  // Either button keeps the drag going; it drops only once both are up.
  if (!(KeyState & (MK_LBUTTON | MK_RBUTTON))) return DRAGDROP_S_DROP;
  return 0;
}

int StandardDropEffect(int KeyState, int Allowed) {
  int Want;
  if (KeyState & MK_CONTROL) Want = (KeyState & MK_SHIFT) ? DROPEFFECT_LINK : DROPEFFECT_COPY;
  else if (KeyState & MK_SHIFT) Want = DROPEFFECT_MOVE;
  else Want = (Allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  if (Allowed & Want) return Want;
  // The wanted effect is not allowed, so the first allowed of move, copy, link is taken. Ctrl with
  // Allowed 6 (move and link) wants copy, 6 & 1 is 0, and the answer is move.
  for (int E : {DROPEFFECT_MOVE, DROPEFFECT_COPY, DROPEFFECT_LINK})
    if (Allowed & E) return E;
  return DROPEFFECT_NONE;
}

namespace {
// A target that goes is forgotten as the one an external drag is over, too: a later target at
// the same address would be taken for it (no enter, or a leave it never entered).
bool ForgetTarget(HWND Wnd) {
  auto It = Targets().find(Wnd);
  if (It == Targets().end()) return false;
  if (It->second == ExternalTarget) ExternalTarget = nullptr;
  Targets().erase(It);
  return true;
}
}  // namespace

bool RegisterDragDrop(HWND Wnd, IDropTarget* Target) {
  if (!Wnd || !Target || !IsWindow(Wnd)) return false;
  // A window destroyed without revoking must not leave its target behind: the next window may
  // get the same handle and would receive drags meant for a freed object.
  static const bool Listening = (AddWindowDestroyedListener([](HWND W) { ForgetTarget(W); }), true);
  (void)Listening;
  // The first registration stays; a window must be revoked before it can take another target.
  if (Targets().count(Wnd)) return false;
  Targets()[Wnd] = Target;
  return true;
}

bool RevokeDragDrop(HWND Wnd) { return ForgetTarget(Wnd); }

namespace {
// A target's own handlers may free it (with its window) during a drag: it is asked nothing more.
bool StillRegistered(IDropTarget* T) {
  if (!T) return false;
  // Only addresses are compared and T is not dereferenced, so a pointer to a freed target may be
  // asked about.
  for (const auto& [W, Target] : Targets())
    if (Target == T) return true;
  return false;
}
}  // namespace

IDropTarget* DropTargetAt(TPoint Pt, HWND* TargetWnd) {
  for (HWND W = WindowFromPoint(Pt); W; W = GetParent(W)) {
    auto It = Targets().find(W);
    if (It != Targets().end() && IsWindow(W)) {
      if (TargetWnd) *TargetWnd = W;
      return It->second;
    }
    // The climb ends at the first window that is not a child, so a top-level window does not pass
    // drags on to an owner.
    if (!(static_cast<UINT>(GetWindowLongPtr(W, GWL_STYLE)) & WS_CHILD)) break;
  }
  if (TargetWnd) *TargetWnd = nullptr;
  return nullptr;
}

void QueueSimulatedDrag(std::vector<TDragStep> Steps, bool Cancel) {
  Queued().Steps = std::move(Steps);
  Queued().Cancel = Cancel;
  Queued().Set = true;
}

void SetNativeDragDrop(TNativeDragDrop Hook) { Native() = std::move(Hook); }

int DoDragDrop(const TDataObject& Data, IDropSource* Source, int Allowed, int* Effect) {
  if (Effect) *Effect = DROPEFFECT_NONE;
  if (!Source || Allowed == DROPEFFECT_NONE) return DRAGDROP_E_INVALIDARG;
  // A queued path wins over the native hook, so simulated drags work with a backend plugged in.
  if (Native() && !Queued().Set) return Native()(Data, Source, Allowed, Effect);
  TQueued Q = Queued();
  // Emptied before any handler runs: a path serves one drag, and a drag started from a handler
  // does not replay it.
  Queued() = TQueued();
  IDropTarget* Cur = nullptr;
  int CurEffect = DROPEFFECT_NONE;
  int LastKeys = MK_LBUTTON;
  TPoint LastPt;
  for (const TDragStep& S : Q.Steps) {
    int Go = Source->QueryContinueDrag(false, S.KeyState);
    if (Go == DRAGDROP_S_CANCEL) {
      if (StillRegistered(Cur)) Cur->DragLeave();
      return DRAGDROP_S_CANCEL;
    }
    IDropTarget* T = DropTargetAt(S.Pt);
    if (T != Cur) {
      if (Cur) Cur->DragLeave();
      // T was looked up before DragLeave ran, and that handler may have unregistered it.
      Cur = StillRegistered(T) ? T : nullptr;
      // Masking keeps the answer within what the source allows: with Allowed 1 (copy), an answer
      // of 3 becomes 1 and an answer of 2 becomes none.
      CurEffect = Cur ? Cur->DragEnter(Data, S.KeyState, S.Pt, Allowed) & Allowed : DROPEFFECT_NONE;
    } else if (Cur) {
      CurEffect = Cur->DragOver(S.KeyState, S.Pt, Allowed) & Allowed;
    }
    if (!StillRegistered(Cur)) {
      Cur = nullptr;
      CurEffect = DROPEFFECT_NONE;
    }
    Source->GiveFeedback(CurEffect);
    LastKeys = S.KeyState;
    LastPt = S.Pt;
    if (Go == DRAGDROP_S_DROP) break;
  }
  // The end of the path counts as releasing the buttons, so they are masked out and the default
  // source answers drop. Ctrl and Shift stay for the target to choose its effect.
  if (Q.Cancel || Source->QueryContinueDrag(Q.Cancel, LastKeys & ~(MK_LBUTTON | MK_RBUTTON)) == DRAGDROP_S_CANCEL ||
      !StillRegistered(Cur) || CurEffect == DROPEFFECT_NONE) {
    if (StillRegistered(Cur)) Cur->DragLeave();
    return DRAGDROP_S_CANCEL;
  }
  int Done = Cur->Drop(Data, LastKeys & ~(MK_LBUTTON | MK_RBUTTON), LastPt, Allowed) & Allowed;
  if (Effect) *Effect = Done;
  return Done == DROPEFFECT_NONE ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
}

int DispatchExternalDrag(int Kind, const TDataObject& Data, int KeyState, TPoint Pt, int Allowed) {
  if (ExternalTarget && !StillRegistered(ExternalTarget)) ExternalTarget = nullptr;
  // A leave has no target whatever its point, so the branch below sends DragLeave to the current
  // one.
  IDropTarget* T = Kind == 1 ? nullptr : DropTargetAt(Pt);
  if (T != ExternalTarget) {
    if (ExternalTarget) ExternalTarget->DragLeave();
    ExternalTarget = T;
    // Kind 0 serves as enter and over: the first event on a new target enters it, later ones reach
    // DragOver.
    if (T && Kind == 0) return T->DragEnter(Data, KeyState, Pt, Allowed) & Allowed;
  }
  if (!T) return DROPEFFECT_NONE;
  if (Kind == 2) {
    // Cleared before Drop runs, so the next external drag enters its target afresh.
    ExternalTarget = nullptr;
    return T->Drop(Data, KeyState, Pt, Allowed) & Allowed;
  }
  return T->DragOver(KeyState, Pt, Allowed) & Allowed;
}

void ResetDragDrop() {
  Targets().clear();
  Queued() = TQueued();
  Native() = nullptr;
  ExternalTarget = nullptr;
}
