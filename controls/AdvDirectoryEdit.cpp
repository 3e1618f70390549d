// The directory edit: folder browser on the button and F4, validation as an existing folder.
#include "controls/AdvDirectoryEdit.h"

#include "platform/core/Resources.h"
#include "platform/core/SysUtils.h"
#include "platform/framework/Dialogs.h"

namespace {
// The button's folder glyph: 12 by 11, its (0, 0) colour is the transparent one.
void MakeFolderGlyph(TBitmap* B) {
  B->SetSize(12, 11);
  TCanvas* C = B->GetCanvas();
  const TColor Back = clOlive, Edge = TColor(0x000000), Face = TColor(0x00FFFF);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Back);
  C->FillRect(Rect(0, 0, 12, 11));
  C->GetBrush()->SetColor(Face);
  C->FillRect(Rect(1, 3, 11, 10));
  C->FillRect(Rect(1, 1, 5, 3));
  C->GetBrush()->SetColor(Edge);
  C->FrameRect(Rect(0, 2, 12, 11));
  C->FrameRect(Rect(0, 0, 6, 3));
  C->GetBrush()->SetColor(Face);
  C->FillRect(Rect(1, 2, 5, 3));
}
}  // namespace

TAdvDirectoryEdit::TAdvDirectoryEdit(TComponent* AOwner) : TAdvEditBtn(AOwner) {
  MakeFolderGlyph(GetGlyph());
  GetEditButton()->GetButton()->Invalidate();
  // The button already calls the virtual DoClickBtn; validation checks the folder.
  TAdvEdit::OnValueValidate = [this](TObject* Sender, std::string V, bool& Valid) {
    ValidateDirectory(Sender, V, Valid);
  };
  SetButtonWidth(18);
  BrowseDialogText_ = "Select Directory";
  AllowNewFolder_ = true;
}

void TAdvDirectoryEdit::ValidateDirectory(TObject*, std::string Value, bool& IsValid) {
  IsValid = !Value.empty() && DirectoryExists(Value);
}

TPoint TAdvDirectoryEdit::BrowserPosition(const TRect& E, TSize B, const TRect& Area) {
  TPoint P{E.Left, E.Bottom};
  if (P.X + B.cx > Area.Right) P.X -= B.cx;
  if (P.Y + B.cy >= Area.Bottom) P.Y = Area.Bottom - B.cy;
  return P;
}

void TAdvDirectoryEdit::DoClickBtn() {
  std::string Value = GetText();
  std::string P = Value.empty() ? GetCurrentDir() : Value;
  if (OnShowDirectoryDialog) OnShowDirectoryDialog(this, P);
  // The browser starts at the path the event left, which is the value unless it changed it.
  std::string Chosen;
  bool Ok = false;
  try {
    Ok = BrowseForFolder(BrowseDialogText_, P, AllowNewFolder_, Chosen);
  } catch (const EUnexpectedDialog&) {
    throw;
  } catch (const Exception&) {
    Ok = false;  // a failing browser counts as cancelled
  }
  if (!Ok) return;
  if (OnDialogClose) OnDialogClose(this, Chosen, true);
  if (Chosen != GetText()) {
    SetText(Chosen);
    SetModifiedState(true);
  }
}

void TAdvDirectoryEdit::KeyDown(Word& Key, TShiftState Shift) {
  TAdvEditBtn::KeyDown(Key, Shift);
  if (Key == VK_F4) DoClickBtn();
}
