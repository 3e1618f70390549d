// Drag and drop between windows and programs: drop targets registered per window (enter, over,
// leave and drop with key state, screen point and effect), drag sources with their allowed
// effects, and data objects of text, RTF, named formats and file lists. The headless backend
// runs drags synchronously along a path a test queues; a native backend plugs in through
// SetNativeDragHooks and delivers drags from other programs through DispatchExternalDrag.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/framework/Clipbrd.h"
#include "platform/windows/Windows.h"

enum : int { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4 };
// Key state bits beyond the MK_* mouse flags.
enum : int { MK_ALT = 0x20 };
// Answers of DoDragDrop.
enum : int { DRAGDROP_S_DROP = 0x00040100, DRAGDROP_S_CANCEL = 0x00040101, DRAGDROP_E_INVALIDARG = -1 };

// The data of a drag: formats with their bytes (kept with their length).
class TDataObject {
 public:
  void SetData(UINT Format, const std::string& Bytes) { Data_[Format] = Bytes; }
  // Data from another program: exactly Size bytes are taken.
  void SetDataFrom(UINT Format, const void* Bytes, size_t Size);
  bool HasFormat(UINT Format) const { return Data_.count(Format) != 0; }
  std::string GetData(UINT Format) const;
  std::vector<UINT> GetFormats() const;
  // Text (UTF-8; a zero byte ends it), RTF and file lists.
  void SetText(const std::string& Text) { SetData(CF_TEXT, Text); }
  std::string GetText() const;
  void SetRtf(const std::string& Rtf) { SetData(CF_RTF(), Rtf); }
  std::string GetRtf() const { return GetData(CF_RTF()); }
  // File lists travel as UTF-8 paths, each ended by a zero byte, with a final zero byte.
  void SetFiles(const std::vector<std::string>& Files);
  std::vector<std::string> GetFiles() const;

 private:
  std::map<UINT, std::string> Data_;
};

// A drop target: each call answers the effect it would take (DROPEFFECT_*), from the effects
// the source allows. Points are screen coordinates.
class IDropTarget {
 public:
  virtual ~IDropTarget() = default;
  virtual int DragEnter(const TDataObject& Data, int KeyState, TPoint Pt, int Allowed) = 0;
  virtual int DragOver(int KeyState, TPoint Pt, int Allowed) = 0;
  virtual void DragLeave() = 0;
  virtual int Drop(const TDataObject& Data, int KeyState, TPoint Pt, int Allowed) = 0;
};

// A target made of functions (missing ones accept nothing).
class TDropTarget : public IDropTarget {
 public:
  std::function<int(const TDataObject& Data, int KeyState, TPoint Pt, int Allowed)> OnDragEnter;
  std::function<int(int KeyState, TPoint Pt, int Allowed)> OnDragOver;
  std::function<void()> OnDragLeave;
  std::function<int(const TDataObject& Data, int KeyState, TPoint Pt, int Allowed)> OnDrop;
  int DragEnter(const TDataObject& D, int K, TPoint P, int A) override { return OnDragEnter ? OnDragEnter(D, K, P, A) : 0; }
  int DragOver(int K, TPoint P, int A) override { return OnDragOver ? OnDragOver(K, P, A) : 0; }
  void DragLeave() override {
    if (OnDragLeave) OnDragLeave();
  }
  int Drop(const TDataObject& D, int K, TPoint P, int A) override { return OnDrop ? OnDrop(D, K, P, A) : 0; }
};

// The source of a drag: whether to go on (Escape cancels, a released button drops) and feedback.
class IDropSource {
 public:
  virtual ~IDropSource() = default;
  // DRAGDROP_S_DROP to drop, DRAGDROP_S_CANCEL to cancel, 0 to go on.
  virtual int QueryContinueDrag(bool EscapePressed, int KeyState);
  virtual void GiveFeedback(int Effect) { (void)Effect; }
};

// The effect the key state asks for among the allowed ones: Ctrl copies, Shift moves, else
// move when allowed, else copy.
int StandardDropEffect(int KeyState, int Allowed);

bool RegisterDragDrop(HWND Wnd, IDropTarget* Target);
bool RevokeDragDrop(HWND Wnd);
// The target of the window at a screen point (its own or its nearest ancestor's).
IDropTarget* DropTargetAt(TPoint ScreenPt, HWND* TargetWnd = nullptr);

// Runs a drag until it drops or is cancelled: returns DRAGDROP_S_DROP with Effect the effect
// the target took, or DRAGDROP_S_CANCEL with DROPEFFECT_NONE.
int DoDragDrop(const TDataObject& Data, IDropSource* Source, int AllowedEffects, int* Effect);

// Headless drags: the next DoDragDrop follows these steps (pointer positions in screen
// coordinates with their key state), then drops where the last step is (or cancels when Cancel,
// as Escape would). Without a queued path a headless drag is cancelled at once.
struct TDragStep {
  TPoint Pt;
  int KeyState = MK_LBUTTON;
};
void QueueSimulatedDrag(std::vector<TDragStep> Steps, bool Cancel = false);

// A drag from another program (native backend): Kind 0 enter/over, 1 leave, 2 drop; the effect
// the target under the point answers.
int DispatchExternalDrag(int Kind, const TDataObject& Data, int KeyState, TPoint ScreenPt, int Allowed);

// The native drag the gtk backend runs for DoDragDrop (null: headless simulation).
using TNativeDragDrop = std::function<int(const TDataObject& Data, IDropSource* Source, int Allowed, int* Effect)>;
void SetNativeDragDrop(TNativeDragDrop Hook);

// Forgets targets, queued paths and hooks (tests call it between cases).
void ResetDragDrop();
