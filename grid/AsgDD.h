// The grid's drag and drop over the platform's drag-and-drop service: a drop target that reads
// the offered formats (text, rich text, a grid column, file names) and hands them to its hooks,
// a drop source with two hooks, and the two routines that start a drag.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/framework/Controls.h"
#include "platform/framework/DragDrop.h"

enum TDropFormat { dfText, dfFiles, dfColumn, dfRTF };
using TDropFormats = TSet<TDropFormat>;

// The registered formats "Rich Text Format" and "Grid Column".
UINT CF_GRIDCOLUMN();

// Copy when Ctrl is held; else move when allowed; else copy.
int DropEffectFromKeys(TShiftState Shift, int Allowed);
TShiftState ShiftStateOfKeys(int KeyState);

// The data a drag of the grid offers: text (also as UTF-16) and its rich-text form when there is
// one, or a column index. A column drag lists an empty text as well, so that targets that take
// text take it.
TDataObject MakeSourceData(const std::string& Text, const std::string& Rtf, Integer Column);

class TASGDropTarget : public IDropTarget {
 public:
  bool Ok = false;
  bool AcceptText = true;
  bool AcceptFiles = true;
  TDropFormats Formats;

  int DragEnter(const TDataObject& Data, int KeyState, TPoint Pt, int Allowed) override;
  int DragOver(int KeyState, TPoint Pt, int Allowed) override;
  void DragLeave() override;
  int Drop(const TDataObject& Data, int KeyState, TPoint Pt, int Allowed) override;

  virtual void DropText(TPoint Pt, const std::string& Text) { (void)Pt, (void)Text; }
  virtual void DropColumn(TPoint Pt, Integer Column) { (void)Pt, (void)Column; }
  virtual void DropRTF(TPoint Pt, const std::string& Rtf) { (void)Pt, (void)Rtf; }
  virtual void DropFiles(TPoint Pt, const std::vector<std::string>& Files) { (void)Pt, (void)Files; }
  virtual void DragOverTarget(TPoint Pt, bool& Accept, TDropFormats Offered) { (void)Pt, (void)Accept, (void)Offered; }
  virtual void DragEnterTarget() {}
  virtual void DragLeaveTarget() {}

 protected:
  // A hook clears it when it took nothing (refused, or no cell under the point): the drag then
  // ends without an effect, so a moving source keeps its data.
  bool Taken = true;
  // The effect a drop being handed to the hooks has when taken (a move or a copy).
  int DropEffect = DROPEFFECT_NONE;

 private:
  void ReadFormats(const TDataObject& Data);
};

class TASGDropSource : public IDropSource {
 public:
  bool NoEffect = false;
  int QueryContinueDrag(bool EscapePressed, int KeyState) override;
  void GiveFeedback(int Effect) override;
  virtual void EffectChanged(int Effect) { (void)Effect; }
  virtual void DragContinues() {}
};

// Run the platform's drag loop with the data; DRAGDROP_S_CANCEL when the source saw no effect last.
int StartTextDrag(TASGDropSource* Source, const std::string& Text, const std::string& Rtf, int Allowed, int& Effect);
int StartColumnDrag(TASGDropSource* Source, Integer Column, int Allowed, int& Effect);

// Drag and drop needs no set-up on this platform beyond its service; kept for the module's start.
void InitGridOle();
