// Measuring and drawing the items of styled menus: the popup's icon bar, background and side
// bar slices, selected and menu-bar items, check and radio glyphs, images, the submenu arrow,
// caption and shortcut, and the flat frame of popup windows.
#include <map>

#include "controls/AdvMenus.h"
#include "platform/core/Colors.h"
#include "platform/core/SystemFacts.h"
#include "platform/framework/ActnList.h"
#include "platform/framework/Forms.h"

namespace {

TCustomAdvMenuStyler* StylerOf(TMenuItem* Item) {
  // The result is null for an item without a menu host. IsSideBarShown, MenuItemMeasure and
  // MenuItemDraw test for that; the inner painting steps use the styler unchecked and rely on
  // being called after the test.
  IMenuStylerHost* Host = GetMenuHost(Item);
  return Host ? Host->GetCurrentStyler() : nullptr;
}

TMenu* MenuOf(TMenuItem* Item) {
  // An item that reports no parent menu may still be owned by one, so the owner is tried next.
  if (TMenu* M = Item->GetParentMenu()) return M;
  return dynamic_cast<TMenu*>(Item->GetOwner());
}

bool AfterColumnBreak(TMenuItem* Item) {
  TMenuItem* P = Item->GetParent();
  if (!P) return false;
  for (int i = 0; i < P->GetCount(); ++i) {
    TMenuItem* S = P->GetItems(i);
    // The break is tested before the identity, so an item that itself starts a new column counts
    // as being after the break. Hidden siblings start no column. The side bar widens the first
    // column alone, and both measuring and drawing ask here.
    if (S->GetVisible() && S->GetBreak() != mbNone) return true;
    if (S == Item) break;
  }
  return false;
}

TMenuItem* FirstVisibleChild(TMenuItem* Parent) {
  if (!Parent) return nullptr;
  for (int i = 0; i < Parent->GetCount(); ++i)
    if (Parent->GetItems(i)->GetVisible()) return Parent->GetItems(i);
  return nullptr;
}

int VisibleIndex(TMenuItem* Item) {
  TMenuItem* P = Item->GetParent();
  if (!P) return -1;
  int N = 0;
  for (int i = 0; i < P->GetCount(); ++i) {
    TMenuItem* S = P->GetItems(i);
    // Counts the visible siblings in front of the item: with A hidden, B visible and then C, C
    // gets 1. A hidden item has no place in the displayed menu and gets -1.
    if (S == Item) return S->GetVisible() ? N : -1;
    if (S->GetVisible()) ++N;
  }
  return -1;
}

void UseMenuFont(TCanvas* C) {
  // Without a Screen object the canvas keeps the font it has.
  if (Screen) C->GetFont()->Assign(Screen->GetMenuFont());
}

// The action image list of the item when its action is a custom action with one.
TCustomImageList* ActionImages(TMenuItem* Item) {
  // The cast also gives null for an item without an action.
  auto* A = dynamic_cast<TCustomAction*>(Item->GetAction());
  if (!A || !A->GetActionList()) return nullptr;
  return A->GetActionList()->GetImages();
}

// ---- The popup frame ----

struct TFrameHook {
  // The window procedure that was in place before the hook. Messages are passed on to it, and it
  // is put back when the popup closes.
  WNDPROC Previous;
  // clNone stands for a look that is not set yet; PaintFrameRings then paints nothing.
  TColor Border = clNone;
  TColor Background = clNone;
  bool HasGap = false;
  // The horizontal range of the gap in window coordinates, of use only while HasGap is set.
  int GapLeft = 0, GapRight = 0;
};

std::map<HWND, TFrameHook>& FrameHooks() {
  // One entry for each hooked popup window. PaintPopupFrame adds it and PopupFrameWndProc removes
  // it, so an entry lasts as long as its hook.
  static std::map<HWND, TFrameHook> M;
  return M;
}

void PaintFrameRings(HWND W, const TFrameHook& H) {
  if (H.Border == clNone) return;
  // The frame lies outside the client area, so the device context of the whole window is needed.
  // Its origin is the window's top left corner, which is why F starts at 0, 0.
  HDC DC = GetWindowDC(W);
  if (!DC) return;
  TRect WR;
  GetWindowRect(W, &WR);
  TRect F{0, 0, RectWidth(WR), RectHeight(WR)};
  DC->GetBrush()->SetStyle(bsSolid);
  DC->GetBrush()->SetColor(H.Border);
  DC->FrameRect(F);
  // The rest of the frame is background, so the items seem to float in a flat border.
  DC->GetBrush()->SetColor(H.Background);
  // Ring 0 has the border colour; the rings from 1 to MenuPopupFrame - 1 lie inside it, each one
  // pixel further in.
  for (int k = 1; k < MenuPopupFrame; ++k) DC->FrameRect(TRect{F.Left + k, F.Top + k, F.Right - k, F.Bottom - k});
  // Painting over part of the top border in the background colour makes the open menu-bar item run
  // into its drop-down.
  if (H.HasGap) {
    DC->GetPen()->SetStyle(psSolid);
    DC->GetPen()->SetWidth(1);
    DC->GetPen()->SetColor(H.Background);
    DC->MoveTo(H.GapLeft, 0);
    DC->LineTo(H.GapRight, 0);
  }
  ReleaseDC(W, DC);
}

LRESULT PopupFrameWndProc(HWND W, UINT Msg, WPARAM WP, LPARAM LP) {
  auto It = FrameHooks().find(W);
  if (It == FrameHooks().end()) return DefWindowProc(W, Msg, WP, LP);
  // Copied out first, because erasing the entry below makes the iterator invalid.
  WNDPROC Previous = It->second.Previous;
  // Reports the background as erased without painting. MenuItemDraw fills the area behind the
  // items itself, and an erase before that would flicker.
  if (Msg == WM_ERASEBKGND) return 1;
  // WM_SHOWWINDOW with a zero WP means that the window is being hidden. The hook is taken out
  // before the message is passed on, so no entry is left for a handle that Windows may use again.
  if ((Msg == WM_SHOWWINDOW && !WP) || Msg == WM_CLOSE || Msg == WM_DESTROY) {
    FrameHooks().erase(It);
    SetWindowProc(W, Previous);
    return CallWindowProc(Previous, W, Msg, WP, LP);
  }
  // The earlier procedure paints its own frame first; the flat rings then go over it.
  LRESULT Result = CallWindowProc(Previous, W, Msg, WP, LP);
  if (Msg == WM_NCPAINT) {
    // Looked up again because the call above can handle nested messages that remove the hook,
    // after which the first iterator would point to nothing.
    auto Again = FrameHooks().find(W);
    if (Again != FrameHooks().end()) PaintFrameRings(W, Again->second);
  }
  return Result;
}

// ---- Inner steps ----

void PaintMenuItemText(TMenuItem* Item, TCanvas* C, std::string Text, Cardinal Format, TOwnerDrawState State,
                       TRect& R) {
  TCustomAdvMenuStyler* S = StylerOf(Item);
  TMenu* M = MenuOf(Item);
  // Menus that read from right to left override the alignment the caller asked for.
  if (M && M->IsRightToLeft()) Format |= DT_RIGHT | DT_RTLREADING;
  // An empty caption, or a lone ampersand, would measure without a height. A space gives it the
  // height of a text line.
  if ((Format & DT_CALCRECT) && (Text.empty() || Text == "&")) Text += " ";
  C->GetBrush()->SetStyle(bsClear);
  bool Selected = State.Contains(odSelected);
  // The font is assigned before any colour or style is set, since assigning a font replaces both.
  // Menu-bar items, plain items and selected items each have their own font setting.
  if (IsRootItem(Item)) {
    TRootItem* RI = S->GetRootItem();
    if (RI->GetUseSystemFont()) UseMenuFont(C);
    else C->GetFont()->Assign(RI->GetFont());
    if (Selected && RI->GetSelectedTextColor() != clNone) C->GetFont()->SetColor(RI->GetSelectedTextColor());
    else if (State.Contains(odHotLight) && RI->GetHoverTextColor() != clNone)
      C->GetFont()->SetColor(RI->GetHoverTextColor());
  } else if (!Selected) {
    if (S->GetUseSystemFont()) UseMenuFont(C);
    else C->GetFont()->Assign(S->GetFont());
  } else {
    if (S->GetSelectedItem()->GetUseSystemFont()) UseMenuFont(C);
    else C->GetFont()->Assign(S->GetSelectedItem()->GetFont());
  }
  if (Item->GetDefault()) C->GetFont()->SetStyle(C->GetFont()->GetStyle() + TFontStyles{fsBold});
  if (!Item->GetEnabled()) {
    if (!Selected) {
      // Disabled text looks engraved: a light copy one pixel to the right and down, then the dark
      // text over it. The copy has its own rectangle, so a measuring call still returns its result
      // through R.
      TRect Shadow{R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1};
      C->GetFont()->SetColor(clBtnHighlight);
      DrawText(C, Text, Shadow, Format);
      C->GetFont()->SetColor(clBtnShadow);
    } else {
      // On a selected row the disabled text would vanish if its colour matched the highlight, so
      // the lighter colour is taken in that case.
      C->GetFont()->SetColor(ColorToRGB(clHighlight) == ColorToRGB(clBtnShadow) ? clBtnHighlight : clBtnShadow);
    }
  }
  // With DT_CALCRECT this draws nothing and changes R to the text's size. PaintMenuItem calls once
  // that way and once to draw.
  DrawText(C, Text, R, Format);
}

void PaintCheckGlyph(TMenuItem* Item, TCanvas* C, const TRect& ItemR, const TRect& CR, const TRect& IR,
                     TOwnerDrawState State) {
  TCustomAdvMenuStyler* S = StylerOf(Item);
  bool Selected = State.Contains(odSelected);
  bool Fill = !State.Contains(odDisabled);
  bool Radio = Item->GetRadioItem();
  if (Selected) {
    TSelectedItem* P = S->GetSelectedItem();
    if (Radio)
      MenuGradientBox(C, CR, P->GetRadioColor(), P->GetRadioColorTo(), P->GetRadioGradientDirection(), P->GetRadioBorder(), Fill);
    else
      MenuGradientBox(C, CR, P->GetCheckColor(), P->GetCheckColorTo(), P->GetCheckGradientDirection(), P->GetCheckBorder(), Fill);
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(P->GetBorderColor());
    // The check box can reach the edge of the item, so the selection border is drawn again on top
    // of it.
    C->FrameRect(ItemR);
  } else {
    TIconBar* P = S->GetIconBar();
    if (Radio)
      MenuGradientBox(C, CR, P->GetRadioColor(), P->GetRadioColorTo(), P->GetRadioGradientDirection(), P->GetRadioBorder(), Fill);
    else
      MenuGradientBox(C, CR, P->GetCheckColor(), P->GetCheckColorTo(), P->GetCheckGradientDirection(), P->GetCheckBorder(), Fill);
  }
  // The glyph is chosen by the kind of item alone; the selection changes just the box behind it.
  TBitmap* Glyph = Radio ? S->GetGlyphs()->GetRadio() : S->GetGlyphs()->GetCheck();
  DrawMenuGlyph(C, IR.Left, IR.Top, Glyph, clBtnText);
}

void PaintSubMenuArrow(TMenuItem* Item, TCanvas* C, const TRect& R, bool RightAligned) {
  TMenu* M = MenuOf(Item);
  if (SystemFacts.MiddleEast && M && M->GetBiDiMode() == bdRightToLeft) return;
  TBitmap* Glyph = StylerOf(Item)->GetGlyphs()->GetSubMenu();
  // The arrow's box is 3 wide and 6 high. In a row from 0 to 22, Y is 17 / 2 = 8. CenterRect then
  // fits the box to the real size of the glyph.
  int Y = (R.Top + R.Bottom - 5) / 2;
  // In right-aligned popups the arrow moves to the left edge, away from the text.
  TRect A = RightAligned ? TRect{R.Left + 5, Y, R.Left + 8, Y + 6} : TRect{R.Right - 8, Y, R.Right - 5, Y + 6};
  CenterRect(A, Glyph->GetWidth(), Glyph->GetHeight());
  DrawMenuGlyph(C, A.Left, A.Top, Glyph, clBlack);
}

void PaintSideBarCaption(TCustomAdvMenuStyler* S, TCanvas* C, const TRect& SR) {
  TSideBar* SB = S->GetSideBar();
  C->GetFont()->Assign(SB->GetFont());
  HFONT Rotated = CreateRotatedFont(SB->GetFont(), SB->GetDirection() == dUpToDown ? -90 : 90);
  TFont Saved;
  // Keeps the canvas font, so that the canvas can let go of the rotated handle before that is
  // deleted.
  Saved.Assign(C->GetFont());
  C->GetFont()->SetHandle(Rotated);
  C->GetFont()->SetColor(SB->GetFont()->GetColor());
  // The extent is measured along the text: cx is the length that will run along the bar, cy the
  // thickness across it.
  TSize Ext = C->TextExtent(SB->GetCaption());
  int CX = Ext.cx, CY = Ext.cy;
  // Centres the thickness across the bar: size 24 and CY 13 give 5.5 - 0.5 = 5.
  int X = static_cast<int>(Round((SB->GetSize() - CY) / 2.0 - 0.5));
  int OldMode = SetBkMode(C, TRANSPARENT);
  TRect Clip{SR.Left, SR.Top, SR.Right, SR.Bottom + 1};
  int Y = 0;
  TAlignment A = SB->GetAlignment();
  TDirection D = SB->GetDirection();
  if (A == taCenter) {
    // For upward text, Y is the lower end where the text starts. In a bar 201 high, a caption 80
    // long starts at 140 and ends at 60.
    Y = static_cast<int>(Round((RectHeight(SR) + CX) / 2.0 - 0.5));
  } else if ((A == taRightJustify && D == dDownToUp) || (A == taLeftJustify && D == dUpToDown)) {
    // Text at the top of the bar: it starts its own length below the margin and ends at the
    // margin.
    Y = SB->GetEndMargin() + CX;
  } else {
    Y = RectHeight(SR) - SB->GetEndMargin();
    AdvMenus::TBackgroundPosition P = SB->GetImage()->GetPosition();
    // A picture at the bottom of the bar would be covered by the caption, so the caption moves up
    // by the picture's height.
    if (P == AdvMenus::bpBottomLeft || P == AdvMenus::bpBottomRight) Y -= SB->GetImage()->GetImage()->GetHeight();
  }
  // Downward text starts at its upper end, so Y goes back by the length. Its thickness lies on the
  // other side of the starting point, so X moves across by CY + 1.
  if (D == dUpToDown) {
    Y -= CX;
    X += CY + 1;
  }
  X += SR.Left;
  Y += SR.Top;
  if (SB->GetShadowColor() != clNone) {
    SetTextColor(C, SB->GetShadowColor());
    // The shadow is shifted to the right and up, and is drawn first so that the caption covers it.
    ExtTextOut(C, X + SB->GetDepth(), Y - SB->GetDepth(), ETO_CLIPPED, &Clip, SB->GetCaption());
  }
  SetTextColor(C, SB->GetFont()->GetColor());
  ExtTextOut(C, X, Y, ETO_CLIPPED, &Clip, SB->GetCaption());
  // The canvas gets its own font back before the rotated handle is deleted; a font must not be
  // deleted while it is still selected.
  C->GetFont()->Assign(&Saved);
  DeleteObject(Rotated);
  SetBkMode(C, OldMode == TRANSPARENT ? OPAQUE : OldMode);
}

void PaintSideBarBorder(TCustomAdvMenuStyler* S, TCanvas* C, TRect SR) {
  TSideBar* SB = S->GetSideBar();
  if (SB->GetBorderColor() == clNone) return;
  // The border goes round the bar alone; the splitter at its right edge is painted separately.
  SR.Right -= SB->GetSplitterWidth();
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(SB->GetBorderColor());
  C->FrameRect(SR);
}

void PaintSideBarSplitter(TCustomAdvMenuStyler* S, TCanvas* C, const TRect& SR) {
  TSideBar* SB = S->GetSideBar();
  if (SB->GetSplitterColor() == clNone) return;
  MenuBandGradient(C, TRect{SR.Right - SB->GetSplitterWidth(), SR.Top, SR.Right, SR.Bottom}, SB->GetSplitterColor(),
                   SB->GetSplitterColorTo(), gdVertical, SB->GetSplitterGradientType(), SB->GetSplitterGradientWidth(),
                   SB->GetSplitterMargin());
}

void PaintMenuSeparator(TMenuItem* Item, TCanvas* C, TRect R) {
  TCustomAdvMenuStyler* S = StylerOf(Item);
  TSeparator* Sep = S->GetSeparator();
  // The line starts to the right of the icon bar, which therefore runs through unbroken.
  R.Left += S->GetIconBar()->GetSize();
  int Mid = R.Top + RectHeight(R) / 2;
  // Rounding the two halves differently keeps the exact thickness: width 3 gives Mid - 1 to Mid +
  // 2, and width 1 gives Mid to Mid + 1.
  TRect L{R.Left, Mid - Sep->GetWidth() / 2, R.Right, Mid + (Sep->GetWidth() + 1) / 2};
  MenuBandGradient(C, L, Sep->GetColor(), Sep->GetColorTo(), Sep->GetGradientDirection(), Sep->GetGradientType(),
                   Sep->GetGradientWidth(), Sep->GetMargin());
}

bool IsLastMenuBarItem(TMenuItem* Item) {
  TMenuItem* P = Item->GetParent();
  if (!P) return false;
  for (int i = P->GetCount() - 1; i >= 0; --i) {
    TMenuItem* S = P->GetItems(i);
    // Hidden items and items that are not owner-drawn are passed over, since they do not come
    // through this painter and could not fill the rest of the bar.
    if (S->GetVisible() && S->IsOwnerDraw()) return S == Item;
  }
  return false;
}

void PaintMenuItem(TMenuItem* Item, TCanvas* C, TRect R, TOwnerDrawState State) {
  TMenu* M = Item->GetParentMenu();
  if (!M) return;
  TCustomAdvMenuStyler* S = StylerOf(Item);
  bool Root = IsRootItem(Item);
  bool Selected = State.Contains(odSelected);
  // R is narrowed later for the text; the check glyph needs the full item rectangle for its
  // border.
  TRect ItemR = R;
  // 1. Background of the item.
  if (Root) {
    TRootItem* RI = S->GetRootItem();
    if (Selected) {
      // A mirror colour of clNone selects the plain two-colour gradient.
      if (RI->GetSelectedColorMirror() != clNone)
        MenuMirrorGradientBox(C, R, RI->GetSelectedColor(), RI->GetSelectedColorTo(), RI->GetSelectedColorMirror(),
                              RI->GetSelectedColorMirrorTo(), RI->GetSelectedGradientDirection(),
                              RI->GetSelectedBorderColor(), true);
      else
        MenuGradientBox(C, R, RI->GetSelectedColor(), RI->GetSelectedColorTo(), RI->GetSelectedGradientDirection(),
                        RI->GetSelectedBorderColor(), true);
      // The open item runs on into its drop-down.
      if (Item->GetCount() > 0) {
        C->GetPen()->SetStyle(psSolid);
        C->GetPen()->SetWidth(1);
        C->GetPen()->SetColor(S->GetBackground()->GetColor());
        // Replaces the bottom border by the menu's background colour. LineTo leaves out its end
        // point, so the right border keeps its last pixel.
        C->MoveTo(R.Left, R.Bottom - 1);
        C->LineTo(R.Right - 1, R.Bottom - 1);
      }
    } else if (State.Contains(odHotLight)) {
      if (RI->GetHoverColorMirror() != clNone)
        MenuMirrorGradientBox(C, R, RI->GetHoverColor(), RI->GetHoverColorTo(), RI->GetHoverColorMirror(),
                              RI->GetHoverColorMirrorTo(), RI->GetHoverGradientDirection(), RI->GetHoverBorderColor(),
                              true);
      else
        MenuGradientBox(C, R, RI->GetHoverColor(), RI->GetHoverColorTo(), RI->GetHoverGradientDirection(),
                        RI->GetHoverBorderColor(), true);
    } else if (RI->GetColor() != clNone) {
      HWND W = M->GetWindowHandle();
      if (!W || !IsWindow(W)) return;
      TRect WR, CR;
      GetWindowRect(W, &WR);
      GetClientRect(W, &CR);
      TPoint TL{CR.Left, CR.Top}, BR{CR.Right, CR.Bottom};
      ClientToScreen(W, &TL);
      ClientToScreen(W, &BR);
      // The client area in window coordinates: screen position less the window's origin. The
      // gradient is laid over this whole width and each item paints its own part, so neighbouring
      // items join without a step.
      TRect Whole{TL.X - WR.Left, R.Top, BR.X - WR.Left, R.Bottom};
      TRect Target = R;
      // The last item paints the rest of the bar (no MDI child buttons on this platform).
      if (IsLastMenuBarItem(Item)) Target.Right = Whole.Right;
      MenuGradientPart(C, Whole, Target, RI->GetColor(), RI->GetColorTo(), RI->GetGradientDirection());
    }
  } else if (Selected) {
    TSelectedItem* SI = S->GetSelectedItem();
    MenuMirrorGradientBox(C, R, SI->GetColor(), SI->GetColorTo(), SI->GetColorMirror(), SI->GetColorMirrorTo(),
                          SI->GetGradientDirection(), SI->GetBorderColor(), true);
  }
  // 2. Alignment.
  Cardinal Align = DT_LEFT;
  if (Root) Align = DT_CENTER;
  else if (auto* P = dynamic_cast<TPopupMenu*>(M)) {
    if (P->GetAlignment() == paRight) Align = DT_RIGHT;
    else if (P->GetAlignment() == paCenter) Align = DT_CENTER;
  }
  // 3. Check area.
  int IconSize = S->GetIconBar()->GetSize();
  // The area is one pixel short of the row at top and bottom, then reduced to a centred square. A
  // row 22 high with an icon bar of 24 gives 24 by 20, and a square of 20.
  TRect CR{R.Left, R.Top + 1, R.Left + IconSize, R.Bottom - 1};
  int Side = MenuMin(RectWidth(CR), RectHeight(CR));
  CenterRect(CR, Side, Side);
  // 4. What shows in the check area.
  TCustomImageList* IL = Item->GetImageList();
  TCustomImageList* AIL = ActionImages(Item);
  TCustomImageList* DIL = GetDisabledImageList(Item);
  int Index = Item->GetImageIndex();
  // The order of precedence is fixed here: an image from the item's list hides its bitmap, and the
  // check glyph shows only when neither is present. An action's own image list is tested with the
  // same index.
  bool HasImage = IL && Index >= 0 && Index < IL->GetCount();
  bool HasActionImage = AIL && Index != -1 && Index < AIL->GetCount();
  bool HasBitmap = Item->HasBitmap() && !HasImage;
  bool DrawCheck = Item->GetChecked() && !Root && !HasImage && !HasBitmap;
  TRect IR = CR;
  bool ShowsPicture = false;
  if (HasImage || HasActionImage || HasBitmap || DrawCheck) {
    // The action's list comes first, then the disabled list for a disabled item, then the item's
    // own list. The list chosen here gives the size of the picture's place.
    TCustomImageList* List = HasActionImage ? AIL : (!Item->GetEnabled() && DIL ? DIL : IL);
    // The box is painted before the picture, so a checked item with an image still shows its
    // state. For a plain check or radio mark, PaintCheckGlyph paints its box over this one.
    if (Item->GetChecked()) {
      if (Selected) {
        TSelectedItem* P = S->GetSelectedItem();
        MenuGradientBox(C, CR, P->GetCheckColor(), P->GetCheckColorTo(), P->GetCheckGradientDirection(),
                        P->GetCheckBorder(), !State.Contains(odDisabled));
      } else {
        TIconBar* P = S->GetIconBar();
        MenuGradientBox(C, CR, P->GetCheckColor(), P->GetCheckColorTo(), P->GetCheckGradientDirection(),
                        P->GetCheckBorder(), !State.Contains(odDisabled));
      }
    }
    if ((HasImage || HasActionImage) && List) {
      CenterRect(IR, List->GetWidth(), List->GetHeight());
      // Menu-bar items have no icon bar, so their picture stands at a fixed distance from the left
      // edge.
      if (Root) {
        int W = RectWidth(IR);
        IR.Left = R.Left + 6;
        IR.Right = IR.Left + W;
      }
      if (Index >= 0 && Index < List->GetCount()) {
        if (HasActionImage && Index < AIL->GetCount())
          AIL->Draw(C, IR.Left, IR.Top, Index, Item->GetEnabled());
        else if (!Item->GetEnabled() && DIL && Index < DIL->GetCount())
          DIL->Draw(C, IR.Left, IR.Top, Index, true);
        else if (IL && Index < IL->GetCount())
          IL->Draw(C, IR.Left, IR.Top, Index, Item->GetEnabled());
      }
      ShowsPicture = true;
    } else {
      CenterRect(IR, 16, 16);
      if (Root) {
        IR.Left = R.Left + 6;
        IR.Right = IR.Left + 16;
      }
      if (DrawCheck) {
        PaintCheckGlyph(Item, C, ItemR, CR, IR, State);
      } else if (Item->HasBitmap()) {
        TBitmap* B = Item->GetBitmap();
        B->SetTransparent(true);
        B->SetTransparentMode(tmAuto);
        C->Draw(IR.Left, IR.Top, B);
        ShowsPicture = true;
      }
    }
  }
  // 6. Submenu arrow.
  if (!Root && Item->GetCount() > 0) PaintSubMenuArrow(Item, C, R, Align == DT_RIGHT);
  // 7. Text rectangle.
  if (!Root) R.Left += IconSize + 8;
  else if (ShowsPicture) R.Left += RectWidth(IR);
  Cardinal Format = Align | DT_SINGLELINE | DT_EXPANDTABS;
  // Keeps the full text area, because the measuring call shrinks R to the text.
  TRect TR = R;
  PaintMenuItemText(Item, C, Item->GetCaption(), Format | DT_CALCRECT | DT_NOCLIP, State, R);
  // Centres the text vertically: an area of 22 and a text of 13 move it down by 4.
  int Down = (RectHeight(TR) - RectHeight(R)) / 2;
  R.Top += Down;
  R.Bottom += Down;
  // Centred or right-aligned text needs the full width back to be aligned in. Left-aligned text
  // keeps its measured width, so that R.Right marks the end of the caption for the shortcut below.
  if (Root || Align != DT_LEFT) {
    R.Left = TR.Left;
    R.Right = Root ? TR.Right : TR.Right - 10;
  }
  PaintMenuItemText(Item, C, Item->GetCaption(), Format, State, R);
  if (!Root && Item->GetShortCut() != 0) {
    // The shortcut gets the room from the caption's end up to 10 pixels before the item's edge,
    // and is aligned to the right within it.
    R.Left = R.Right;
    R.Right = TR.Right - 10;
    PaintMenuItemText(Item, C, MenuShortCutText(Item->GetShortCut()), DT_RIGHT, State, R);
  }
}

// The rectangle of the menu-bar item whose drop-down W is, in W's window coordinates.
bool OwningBarItemRect(HWND W, TRect& Out) {
  TMenuItem* Parent = GetMenuPopupItem(W);
  if (!Parent || !IsRootItem(Parent)) return false;
  TMenu* M = Parent->GetParentMenu();
  HWND Bar = M ? M->GetWindowHandle() : nullptr;
  // Hidden items take no place in the bar, so the visible index is used to ask for the rectangle.
  int Index = VisibleIndex(Parent);
  TRect R, WR;
  if (!Bar || Index < 0 || !GetMenuItemRect(Bar, M->GetItems(), Index, &R)) return false;
  GetWindowRect(W, &WR);
  // From screen to window coordinates: a bar item ending at 40 above a popup whose top is at 39
  // gives a bottom of 1.
  Out = TRect{R.Left - WR.Left, R.Top - WR.Top, R.Right - WR.Left, R.Bottom - WR.Top};
  // Only when the drop-down hangs below its item (not when it had to open above it).
  return Out.Bottom >= 0 && Out.Bottom <= 2;
}

void PaintPopupFrame(TMenuItem* Item, TCanvas* C) {
  HWND W = WindowFromMenuCanvas(C);
  TMenu* M = MenuOf(Item);
  // Leaves out canvases without a window, such as a bitmap, as well as the menu bar itself and its
  // items; only popups get this frame.
  if (!W || !IsWindow(W) || (M && W == M->GetWindowHandle()) || IsRootItem(Item)) return;
  int Level = GetMenuPopupLevel(W);
  if (Level < 1) return;
  TCustomAdvMenuStyler* S = StylerOf(Item);
  auto& Hooks = FrameHooks();
  // The first item painted in a popup puts the hook in; the items after it find the entry and skip
  // this part.
  const bool Fresh = Hooks.find(W) == Hooks.end();
  if (Fresh) {
    TFrameHook H;
    H.Previous = GetWindowProc(W);
    // The entry is stored before the procedure is changed, so the hook finds it from its first
    // message on. Its border is still clNone, so a frame painted during the move below draws no
    // rings.
    Hooks[W] = H;
    SetWindowProc(W, PopupFrameWndProc);
    // Our popups have no hidden outer ring: the first list moves up by one pixel so that its
    // top border lies on the bottom row of its menu-bar item; a cascade moves clear of the
    // parent's frame.
    TRect WR;
    GetWindowRect(W, &WR);
    if (Level == 1) SetWindowPos(W, nullptr, WR.Left, WR.Top - 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else SetWindowPos(W, nullptr, WR.Left + 3, WR.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  TFrameHook& H = Hooks[W];
  // A copy of the old look, to compare with after the fields are set anew.
  TFrameHook Was = H;
  H.Border = S->GetMenuBorderColor();
  H.Background = S->GetBackground()->GetColor();
  TRect BarItem;
  H.HasGap = Level == 1 && OwningBarItemRect(W, BarItem);
  if (H.HasGap) {
    // One pixel is left at both ends, where the side borders of the menu-bar item meet the frame.
    H.GapLeft = BarItem.Left + 1;
    H.GapRight = BarItem.Right - 1;
  }
  // The frame is painted when the hook goes in and whenever the frame itself is painted; an
  // item painted later repaints it only when its look changed.
  if (Fresh || Was.Border != H.Border || Was.Background != H.Background || Was.HasGap != H.HasGap ||
      Was.GapLeft != H.GapLeft || Was.GapRight != H.GapRight)
    PaintFrameRings(W, H);
}

}  // namespace

// ---- Public routines ----

bool IsRootItem(TMenuItem* Item) {
  if (!Item || !Item->GetParent()) return false;
  TMenu* M = Item->GetParentMenu();
  // Only the top level of a main menu counts; the top items of a popup menu are not root items.
  return M && dynamic_cast<TMainMenu*>(M) && Item->GetParent() == M->GetItems();
}

bool IsSideBarShown(TMenuItem* Item) {
  TCustomAdvMenuStyler* S = StylerOf(Item);
  if (!S || !S->GetSideBar()->GetVisible()) return false;
  TMenuItem* P = Item->GetParent();
  TMenu* M = MenuOf(Item);
  switch (S->GetSideBar()->GetVisibleIn()) {
    case viFirstVisible:
      // Only the drop-down of the first visible menu-bar item has the bar; a popup menu has none
      // in this mode.
      return P && IsRootItem(P) && P == FirstVisibleChild(P->GetParent());
    case viFirstLevel:
      // The first list of a popup menu, or any list that opens straight from the menu bar; deeper
      // levels have no side bar.
      return (P && M && dynamic_cast<TPopupMenu*>(M) && P == M->GetItems()) || (P && IsRootItem(P));
    case viAnyLevel: return !IsRootItem(Item);
  }
  return false;
}

std::string MenuShortCutText(TShortCut ShortCut) {
  // Bit 0x0200 marks the Windows key. It is taken out before the rest is turned into text, and
  // written in front as "Win+".
  if (ShortCut & 0x0200) return "Win+" + ShortCutToText(static_cast<TShortCut>(ShortCut & ~0x0200));
  return ShortCutToText(ShortCut);
}

void MenuItemMeasure(TMenuItem* Item, TCanvas* Canvas, int& Width, int& Height, bool SideBarShown) {
  TCustomAdvMenuStyler* S = StylerOf(Item);
  if (!S) return;
  bool Root = IsRootItem(Item);
  if (Root) {
    TMenuMetrics MM = GetMenuMetrics();
    Width = MM.iMenuWidth;
    Height = MM.iMenuHeight;
  }
  if (Item->IsLine()) {
    // A separator needs no text measuring: its height is the line's thickness and one pixel above
    // and below.
    Height = S->GetSeparator()->GetWidth() + 2;
    Width = -2;
    return;
  }
  if (!Root) Width = S->GetIconBar()->GetSize();
  TCustomImageList* IL = Item->GetImageList();
  // In a popup, an image list sets the least height for items without an image too, which keeps
  // the rows even. A menu-bar item gets room for an image only when it has one.
  if (IL && (Item->GetImageIndex() >= 0 || !Root)) {
    if (!Root) Height = MenuMax(Height, IL->GetHeight());
    else Width = IL->GetWidth();
  } else if (Item->HasBitmap()) {
    if (Root) Width = 16;
    else Height = MenuMax(Height, 16);
  } else {
    if (Root) Width = -7;
    else Height -= 3;
  }
  if (!Root) {
    Width += 15;
    Height += 5;
  }
  if (Root) {
    if (!S->GetRootItem()->GetUseSystemFont()) Canvas->GetFont()->Assign(S->GetRootItem()->GetFont());
  } else if (!S->GetUseSystemFont()) {
    Canvas->GetFont()->Assign(S->GetFont());
  } else if (!S->GetSelectedItem()->GetUseSystemFont()) {
    Canvas->GetFont()->Assign(S->GetSelectedItem()->GetFont());
  }
  std::string Text = Item->GetCaption();
  // Caption and shortcut are measured as one text, so both count towards the width.
  if (Item->GetShortCut() != 0) Text += MenuShortCutText(Item->GetShortCut());
  TRect TR{0, 0, 0, 0};
  DrawText(Canvas, Text, TR, DT_CALCRECT | DT_SINGLELINE);
  Width += RectWidth(TR) + 7;
  // With a font of its own, the row takes its height from the text: 15 gives 21, which the
  // rounding at the end makes 22.
  if (!S->GetUseSystemFont()) Height = RectHeight(TR) + 6;
  if (Root) return;
  if (Item->GetShortCut() & 0x0200) Width += Canvas->TextWidth("Win+");
  // Only the first column makes room for the side bar. MenuItemDraw tests the same condition, and
  // the two must agree or the items would not fit their place.
  if (SideBarShown && !AfterColumnBreak(Item)) Width += S->GetSideBar()->GetSize() + S->GetSideBar()->GetSplitterWidth();
  Height = ((Height + 1) / 2) * 2;
}

void MenuItemDraw(TMenuItem* Item, TCanvas* Canvas, TRect R, TOwnerDrawState State, bool SideBarShown) {
  TCustomAdvMenuStyler* S = StylerOf(Item);
  if (!S) return;
  TSideBar* SB = S->GetSideBar();
  bool Widened = SideBarShown && !AfterColumnBreak(Item);
  // From here on R is the item without the side bar; what follows uses it as the item's own area.
  if (Widened) R.Left += SB->GetSize() + SB->GetSplitterWidth();
  if (!IsRootItem(Item)) {
    // The whole item area of the popup, in the coordinates of the item rectangles.
    // The popup's client area is laid out to hold its items exactly, from its origin.
    HWND W = WindowFromMenuCanvas(Canvas);
    // M falls back to the item's own rectangle when the canvas does not belong to this popup's
    // window, as when drawing on a bitmap.
    TRect M = R;
    TMenuItem* Parent = Item->GetParent();
    if (W && Parent && GetMenuPopupItem(W) == Parent) GetClientRect(W, &M);
    // Side bar, painted once by the first visible item over the whole height.
    if (Widened && Item == FirstVisibleChild(Parent)) {
      TRect SR{M.Left, M.Top, M.Left + SB->GetSize() + SB->GetSplitterWidth(), M.Bottom};
      DrawMenuBackground(Canvas, SR, SB->GetBackground(), true);
      if (SB->GetImage()->GetColor() != clNone) DrawMenuBackground(Canvas, SR, SB->GetImage(), true);
      PaintSideBarCaption(S, Canvas, SR);
      PaintSideBarBorder(S, Canvas, SR);
      PaintSideBarSplitter(S, Canvas, SR);
    }
    // Icon bar slice.
    TIconBar* IB = S->GetIconBar();
    // The range covers the full height of the popup, but just this item's slice is painted. Each
    // item adds its part, and together they make one unbroken gradient.
    TRect I{R.Left, M.Top, R.Left + IB->GetSize(), M.Bottom};
    MenuGradientPart(Canvas, I, R, IB->GetColor(), IB->GetColorTo(), IB->GetGradientDirection());
    if (IB->GetSeparatorColor() != clNone) {
      Canvas->GetPen()->SetStyle(psSolid);
      Canvas->GetPen()->SetWidth(1);
      Canvas->GetPen()->SetColor(IB->GetSeparatorColor());
      // The last pixel column of the icon bar carries the separator line.
      Canvas->MoveTo(I.Right - 1, I.Top);
      Canvas->LineTo(I.Right - 1, I.Bottom);
    }
    // Background slice. The popup window does not erase its background, so the whole slice is
    // filled before the gradient (whose range starts one pixel right of the icon bar).
    TBackground* BG = S->GetBackground();
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(BG->GetColor());
    // Fills a few pixels beyond the item's right edge as well, since nothing else erases them.
    Canvas->FillRect(TRect{R.Right, R.Top, R.Right + 4, R.Bottom});
    TRect B{I.Right, R.Top, R.Right, R.Bottom};
    TRect T{I.Right + 1, M.Top, R.Right, M.Bottom};
    Canvas->FillRect(B);
    // Margins shrink the gradient's area, so the solid colour filled before remains as an edge.
    if (BG->GetMarginX() > 0 || BG->GetMarginY() > 0)
      B = TRect{B.Left + BG->GetMarginX(), B.Top + BG->GetMarginY(), B.Right - BG->GetMarginX(), B.Bottom - BG->GetMarginY()};
    MenuGradientPart(Canvas, T, B, BG->GetColor(), BG->GetColorTo(), BG->GetGradientDirection());
    // Background picture, composed once per popup size.
    if (BG->HasPicture()) {
      TBitmap* Work = S->GetWorkBitmap();
      // All items of a popup copy their slices from this bitmap, so it is composed again only when
      // the popup's size differs.
      if (Work->GetWidth() != RectWidth(M) || Work->GetHeight() != RectHeight(M)) {
        Work->SetSize(RectWidth(M), RectHeight(M));
        // With the colour: a fresh bitmap holds no background of its own to show around the picture.
        DrawMenuBackground(Work->GetCanvas(), TRect{0, 0, RectWidth(M), RectHeight(M)}, BG, true);
      }
      // The bitmap starts at 0, 0, so the origin of M is taken off to find the matching slice.
      Canvas->CopyRect(B, Work->GetCanvas(), TRect{B.Left - M.Left, B.Top - M.Top, B.Right - M.Left, B.Bottom - M.Top});
    }
  }
  if (Item->IsLine()) PaintMenuSeparator(Item, Canvas, R);
  else PaintMenuItem(Item, Canvas, R, State);
  // Comes last and runs for each item, because the popup's window is first reached through an
  // item's canvas.
  PaintPopupFrame(Item, Canvas);
}

bool IsPopupFrameHooked(HWND Wnd) { return FrameHooks().count(Wnd) > 0; }
