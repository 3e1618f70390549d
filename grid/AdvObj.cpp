// The grid's helper objects.
#include "grid/AdvObj.h"

#include <algorithm>
#include <cstdint>

#include "grid/AdvUtil.h"
#include "htmltext/MiniHtml.h"
#include "platform/core/SysUtils.h"
#include "platform/core/SystemFacts.h"
#include "platform/graphics/Themes.h"

namespace {
// Going through uint32_t keeps just the low 32 bits, so a negative number survives the round trip:
// -1 is stored as 0xFFFFFFFF and reads back as -1.
Integer ToInt(void* P) { return static_cast<Integer>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(P))); }
// Zero-extends on 64-bit builds. Every stored value and every IndexOf argument in this file is
// built this way, so equal numbers give equal pointers and list searches work.
void* ToPtr(Integer V) { return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(V))); }
// Sort direction shares one integer with the column number: the top bit marks descending order and
// the other 31 bits hold the column.
constexpr uint32_t DescendingBit = 0x80000000u;
}  // namespace

// ---------------------------------------------------------------------------------------------
// TIntList

void TIntList::Changed() {
  // Passes the stored cell position along, so a handler learns which cell the list belongs to. It
  // does not check whether a value really differs.
  if (OnChange) OnChange(this, Col_, Row_);
}
Integer TIntList::GetItem(Integer Index) const { return ToInt(Get(Index)); }
void TIntList::SetItem(Integer Index, Integer Value) {
  Put(Index, ToPtr(Value));
  Changed();
}
Integer TIntList::Add(Integer Value) {
  // The index is taken before the handler runs, so the return value is where this item was added
  // even if the handler edits the list.
  const Integer I = TList::Add(ToPtr(Value));
  Changed();
  return I;
}
void TIntList::Delete(Integer Index) {
  TList::Delete(Index);
  Changed();
}
void TIntList::Insert(Integer Index, Integer Value) { TList::Insert(Index, ToPtr(Value)); }
void TIntList::Remove(Integer Value) {
  const Integer I = IndexOf(ToPtr(Value));
  // Goes through this class's Delete, so a removal raises OnChange. Only the first match goes; a
  // value that is not in the list changes nothing and raises no event.
  if (I >= 0) Delete(I);
}
bool TIntList::Has(Integer Value) const { return IndexOf(ToPtr(Value)) >= 0; }
// Items 3, -1 and 7 give "3,-1,7"; an empty list gives an empty string. SetCommaText reads the
// same form back.
std::string TIntList::GetCommaText() const {
  std::string S;
  for (Integer i = 0; i < GetCount(); ++i) {
    if (i > 0) S += ',';
    S += std::to_string(GetItem(i));
  }
  return S;
}
void TIntList::SetCommaText(const std::string& Value) {
  TStringList L;
  L.SetCommaText(Value);
  Clear();
  // Each Add announces itself, so for "4,5" the adds call OnChange twice, first with one item in
  // the list and then with two. A handler must cope with a half-filled list.
  for (Integer i = 0; i < L.GetCount(); ++i) Add(StrToInt(L.Get(i)));
}

// ---------------------------------------------------------------------------------------------
// TSortIndexList

void TSortIndexList::AddSortColumn(Integer ACol, bool Ascending) {
  // Clears the top bit first so that it carries nothing but the direction. Column 3 is stored as
  // 0x00000003 ascending and as 0x80000003 descending.
  uint32_t V = static_cast<uint32_t>(ACol) & ~DescendingBit;
  if (!Ascending) V |= DescendingBit;
  Add(static_cast<Integer>(V));
}
// Compares columns with the direction stripped, so a column is found whichever way it sorts. A
// negative ACol never matches, because GetSortColumn cannot return one.
Integer TSortIndexList::IndexOfColumn(Integer ACol) const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (GetSortColumn(i) == ACol) return i;
  return -1;
}
Integer TSortIndexList::GetSortColumn(Integer Index) const {
  return static_cast<Integer>(static_cast<uint32_t>(GetItem(Index)) & ~DescendingBit);
}
bool TSortIndexList::GetSortAscending(Integer Index) const {
  return (static_cast<uint32_t>(GetItem(Index)) & DescendingBit) == 0;
}
void TSortIndexList::ToggleSortDirection(Integer ACol) {
  const Integer I = IndexOfColumn(ACol);
  if (I < 0) return;
  // XOR flips the direction bit alone: 0x80000002 becomes 0x00000002, still column 2. Writing
  // through SetItem raises OnChange; a column that is not in the list was left alone above.
  SetItem(I, static_cast<Integer>(static_cast<uint32_t>(GetItem(I)) ^ DescendingBit));
}

// ---------------------------------------------------------------------------------------------
// TControlList

TControlList::~TControlList() {
  // The list owns its items, so they are freed here; Clear then drops the slots that still point
  // at them.
  for (Integer i = 0; i < GetCount(); ++i) delete GetItem(i);
  Clear();
}
void TControlList::Delete(Integer Index) {
  TControlItem* Item = GetItem(Index);  // raises for a bad index before anything is freed
  // The slot goes before the object does, so the item's destructor never runs while the list still
  // points at it.
  TList::Delete(Index);
  delete Item;
}

// ---------------------------------------------------------------------------------------------
// TFilePicture

void TFilePicture::SetFilename(const std::string& Value) {
  Filename_ = Value;
  // The picture is loaded only to learn its size and is dropped on return. Just the name and the
  // measurements stay in memory, and Draw reads the file again.
  TPicture P;
  P.LoadFromFile(Value);
  Width_ = P.GetWidth();
  Height_ = P.GetHeight();
}
void TFilePicture::Assign(TPersistent* Source) {
  // Copying the measured size avoids opening the file a second time. Any other kind of source is
  // left to the base class.
  if (auto* S = dynamic_cast<TFilePicture*>(Source)) {
    Filename_ = S->Filename_;
    Width_ = S->Width_;
    Height_ = S->Height_;
    return;
  }
  TPersistent::Assign(Source);
}
void TFilePicture::Draw(TCanvas* Canvas, const TRect& R) {
  if (Filename_.empty()) return;
  // Reads the file on every call, so the drawing reflects what is on disk now. The picture is
  // stretched to fill R, whatever its own proportions.
  TPicture P;
  P.LoadFromFile(Filename_);
  Canvas->StretchDraw(R, P.GetGraphic());
}

// ---------------------------------------------------------------------------------------------
// TArrowWindow

std::vector<TPoint> TArrowWindow::ArrowPoints(Integer Direction) {
  // Outlines within an 11 by 11 square, told apart by the tip: 0 points up (5,0), 1 down (5,8), 2
  // right (8,5) and 3 left (0,5). Another direction yields no points.
  switch (Direction) {
    case 0: return {{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}};
    case 1: return {{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}};
    case 2: return {{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}};
    case 3: return {{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}};
    default: return {};
  }
}

TArrowWindow::TArrowWindow(TWinControl* AOwner, Integer Direction) : TPanel(AOwner), Direction_(Direction) {
  SetColor(RGB(0, 255, 0));
  // Large enough for the outlines in ArrowPoints, whose coordinates do not go past 10. A larger
  // arrow needs this size changed too.
  SetBounds(0, 0, 11, 11);
  SetVisible(false);
  SetParent(AOwner);
}
void TArrowWindow::CreateParams(TCreateParams& Params) {
  TPanel::CreateParams(Params);
  // Replaces the whole style instead of adding to it, which drops the child-window style. As a
  // popup, the arrow is placed in screen coordinates and is not clipped to its owner.
  Params.Style = WS_POPUP;
}
void TArrowWindow::CreateWnd() {
  TPanel::CreateWnd();
  // The region belongs to the window handle, so it is set here, where the handle exists, and is
  // set again whenever the window is recreated.
  SetWindowRgn(GetHandle(), ArrowPoints(Direction_), true);
}
// Fills the whole client area; the window region from CreateWnd cuts it down to the arrow.
void TArrowWindow::Paint() {
  TCanvas* C = GetCanvas();
  C->GetPen()->SetColor(GetColor());
  C->GetBrush()->SetColor(GetColor());
  C->Rectangle(GetClientRect());
}

// ---------------------------------------------------------------------------------------------
// TPopupButton

TPopupButton::TPopupButton(TComponent* AOwner) : TCustomControl(AOwner) { SetColor(clBtnFace); }
void TPopupButton::SetImages(TCustomImageList* V) {
  if (V == Images_) return;
  // Unregisters from the old list before taking the new one, so that only the current list reports
  // its destruction here.
  if (Images_) Images_->RemoveFreeNotification(this);
  Images_ = V;
  if (V) V->FreeNotification(this);
}
void TPopupButton::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Forgets an image list that is being destroyed; otherwise the next paint would hand a dangling
  // pointer to DrawMiniHtml.
  if (Operation == opRemove && AComponent && AComponent == Images_) Images_ = nullptr;
}
void TPopupButton::SetFlat(bool V) {
  Flat_ = V;
  Invalidate();
}
void TPopupButton::SetGradFrom(TColor V) {
  GradFrom_ = V;
  Invalidate();
}
void TPopupButton::SetGradTo(TColor V) {
  GradTo_ = V;
  Invalidate();
}
void TPopupButton::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // WS_DISABLED keeps the popup from taking mouse and keyboard input. CS_SAVEBITS below asks
  // Windows to keep the pixels it covers, so hiding it need not repaint the windows underneath.
  Params.Style = WS_POPUP | WS_DISABLED | WS_BORDER;
  Params.WindowClass.style |= CS_SAVEBITS;
}
void TPopupButton::CreateWnd() {
  TCustomControl::CreateWnd();
  // Changes only the stacking order: the two flags make the zero position and size ignored. It
  // needs the handle, hence its place after the base call.
  SetWindowPos(GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
void TPopupButton::Paint() { PaintTo(GetCanvas(), GetClientRect()); }
void TPopupButton::PaintTo(TCanvas* C, const TRect& Client) {
  TRect R = Client;
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(R);
  if (!Flat_) {
    C->GetPen()->SetColor(clWhite);
    // The bevel is one continuous path: white up the left edge and along the top, then grey down
    // the right edge and back along the bottom. Each LineTo starts where the last one ended, so
    // the order matters.
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Left, R.Top);
    C->LineTo(R.Right - 1, R.Top);
    C->GetPen()->SetColor(RGB(128, 128, 128));
    C->LineTo(R.Right - 1, R.Bottom - 1);
    C->LineTo(R.Left, R.Bottom - 1);
    // Steps inside the bevel so that the gradient and the caption do not paint over it.
    R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  }
  // clNone as the start colour switches the gradient off and leaves the plain fill from above.
  if (GradFrom_ != clNone) DrawGradient(C, GradFrom_, GradTo_, 64, R, false);
  C->GetFont()->Assign(GetFont());
  SetBkMode(C, TRANSPARENT);
  const std::string& Caption = GetCaption();
  // A closing tag is what marks a caption as markup: "<b>Total</b>" goes to the HTML drawer, while
  // "a < b" is drawn as plain text, centred and shortened with an ellipsis if too long.
  if (Caption.find("</") == std::string::npos) {
    TRect T = R;
    DrawText(C, Caption, T, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  } else {
    // These locals only fill DrawMiniHtml's parameter list; nothing here reads them afterwards.
    std::string Anchor, Stripped, Focus;
    Integer XS = 0, YS = 0, Links = 0, HL = 0;
    TRect HR;
    DrawMiniHtml(C, Caption, R, Images_, 0, 0, -1, -1, 1, false, false, false, false, true, false, true, 1.0,
                 clBlue, clNone, clNone, clGray, Anchor, Stripped, Focus, XS, YS, Links, HL, HR, nullptr, nullptr, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Button gradient and colour schemes

void DrawButtonGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, TColor Frame, Integer Steps, TRect R,
                        bool Horizontal) {
  // System colours such as clBtnFace are indexes, not channel values, so they are resolved before
  // blending. An end colour of clNone repeats the start colour and gives an even fill.
  const TColor From = ColorToRGB(FromColor);
  const TColor To = ToColor == clNone ? From : ColorToRGB(ToColor);
  DrawGradient(Canvas, From, To, Steps, R, Horizontal);
  if (Frame != clNone) {
    // With a clear brush, Rectangle draws only the outline and leaves the gradient visible. The
    // solid style is put back because later fills on this canvas rely on it.
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->GetPen()->SetColor(Frame);
    Canvas->Rectangle(R);
    Canvas->GetBrush()->SetStyle(bsSolid);
  }
}

// The result is the scheme number that SetColorScheme takes. The match is exact, including case,
// and 0 stands for any other name.
Integer XPColorSchemeOfName(const std::string& ColorName) {
  if (ColorName == "NormalColor") return 1;
  if (ColorName == "HomeStead") return 2;
  if (ColorName == "Metallic") return 3;
  return 0;
}

Integer GetXPColorScheme() {
  // With no active theme, or no readable theme name, the answer is 0, for which SetColorScheme
  // picks its plain colours.
  if (!IsWinXPOrLater() || !ThemesActive()) return 0;
  std::string Name;
  if (!GetCurrentThemeName(Name)) return 0;
  return XPColorSchemeOfName(Name);
}

// ---------------------------------------------------------------------------------------------
// TAdvGridButton

TAdvGridButton::TAdvGridButton(TComponent* AOwner)
    : TGraphicControl(AOwner),
      Glyph_(std::make_unique<TBitmap>()),
      GlyphHot_(std::make_unique<TBitmap>()),
      GlyphDown_(std::make_unique<TBitmap>()),
      GlyphDisabled_(std::make_unique<TBitmap>()),
      Shadow_(std::make_unique<TBitmap>()) {
  SetBounds(0, 0, 22, 23);
  SetColor(clBtnFace);
  SetParentFont(true);
  // Mouse capture keeps move and release messages coming while the pointer is outside the button;
  // MouseMove and MouseUp need them to end a press properly.
  ControlStyle.Include(csCaptureMouse);
  ControlStyle.Include(csDoubleClicks);
  // The release inside the button clicks it (MouseUp); the framework must not click it again.
  ControlStyle.Exclude(csClickEvents);
}
TAdvGridButton::~TAdvGridButton() = default;

void TAdvGridButton::SetAllowAllUp(bool V) {
  if (V == AllowAllUp_) return;
  AllowAllUp_ = V;
  // The broadcast lets the other buttons of the group copy the new flag, see CM_BUTTONPRESSED in
  // WndProc.
  UpdateExclusive();
}
void TAdvGridButton::SetAutoThemeAdapt(bool V) {
  AutoThemeAdapt_ = V;
  // Overwrites the button's colours at once. Switching the option off again does not bring the
  // earlier ones back.
  if (V) ThemeAdapt();
}
void TAdvGridButton::SetBorderColor(TColor V) {
  BorderColor_ = V;
  Invalidate();
}
void TAdvGridButton::SetColorTo(TColor V) {
  ColorTo_ = V;
  Invalidate();
}
void TAdvGridButton::SetColorChecked(TColor V) {
  ColorChecked_ = V;
  Invalidate();
}
void TAdvGridButton::SetColorCheckedTo(TColor V) {
  ColorCheckedTo_ = V;
  Invalidate();
}
void TAdvGridButton::SetDropDownButton(bool V) {
  DropDownButton_ = V;
  Invalidate();
}
void TAdvGridButton::SetDropDownMenu(TPopupMenu* V) {
  if (DropDownMenu_) DropDownMenu_->RemoveFreeNotification(this);
  DropDownMenu_ = V;
  if (V) V->FreeNotification(this);
}
void TAdvGridButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Drops a menu that is being destroyed, so that MouseDown does not pop up a dangling pointer.
  if (Operation == opRemove && AComponent == DropDownMenu_) DropDownMenu_ = nullptr;
}
void TAdvGridButton::SetFlat(bool V) {
  if (V == Flat_) return;
  Flat_ = V;
  Invalidate();
}
void TAdvGridButton::SetGlyph(TBitmap* V) {
  Glyph_->Assign(V);
  // A disabled image is derived only where none exists yet, so one that was supplied is kept.
  if (GlyphDisabled_->GetEmpty() && !Glyph_->GetEmpty()) {
    GlyphDisabled_->Assign(Glyph_.get());
    TCanvas* C = GlyphDisabled_->GetCanvas();
    for (Integer y = 0; y < GlyphDisabled_->GetHeight(); ++y)
      for (Integer x = 0; x < GlyphDisabled_->GetWidth(); ++x) {
        const TColor P = C->GetPixels(x, y);
        // Averages the channels, halves the contrast and lifts the result into 96 to 223. For
        // RGB(200,100,60): 360 / 3 = 120, 120 / 2 = 60, 60 + 96 = 156.
        const Integer G = ((GetRValue(P) + GetGValue(P) + GetBValue(P)) / 3) / 2 + 96;
        C->SetPixels(x, y, RGB(G, G, G));
      }
  }
  Invalidate();
}
void TAdvGridButton::SetGroupIndex(Integer V) {
  if (V == GroupIndex_) return;
  GroupIndex_ = V;
  UpdateExclusive();
}
void TAdvGridButton::SetLayout(TButtonLayout V) {
  if (V == Layout_) return;
  Layout_ = V;
  Invalidate();
}
void TAdvGridButton::SetMargin(Integer V) {
  // -1 is a valid margin that asks PaintTo to work one out; anything lower is ignored.
  if (V == Margin_ || V < -1) return;
  Margin_ = V;
  Invalidate();
}
void TAdvGridButton::SetRounded(bool V) {
  Rounded_ = V;
  Invalidate();
}
void TAdvGridButton::SetShaded(bool V) {
  Shaded_ = V;
  // During loading the glyph may not have been read yet, so the work is left to Loaded.
  if (V && !InState(csLoading)) BuildShadow();
}
void TAdvGridButton::SetShowCaption(bool V) {
  if (V == ShowCaption_) return;
  ShowCaption_ = V;
  Invalidate();
}
void TAdvGridButton::SetSpacing(Integer V) {
  if (V == Spacing_) return;
  Spacing_ = V;
  Invalidate();
}
void TAdvGridButton::SetStyle(TAdvGridButtonStyle V) {
  Style_ = V;
  Invalidate();
}

void TAdvGridButton::BuildShadow() {
  Shadow_->SetSize(Glyph_->GetWidth(), Glyph_->GetHeight());
  if (Glyph_->GetEmpty()) return;
  TCanvas* G = Glyph_->GetCanvas();
  // The bottom-left pixel names the background colour. Pixels of that colour stay transparent and
  // all others turn mid grey, which leaves a silhouette of the glyph.
  const TColor Transparent = G->GetPixels(0, Glyph_->GetHeight() - 1);
  TCanvas* S = Shadow_->GetCanvas();
  for (Integer y = 0; y < Glyph_->GetHeight(); ++y)
    for (Integer x = 0; x < Glyph_->GetWidth(); ++x)
      S->SetPixels(x, y, G->GetPixels(x, y) == Transparent ? Transparent : RGB(128, 128, 128));
  Shadow_->SetTransparentColor(Transparent);
}

// Being down has a meaning only for check buttons and grouped buttons; for a plain push button the
// call does nothing.
void TAdvGridButton::SetDown(bool V) {
  if (GroupIndex_ == 0 && Style_ != tasCheck) return;
  // A check button toggles alone: it returns before the group rules and tells no other button.
  if (Style_ == tasCheck) {
    Down_ = V;
    State_ = V ? bsExclusive : bsUp;
    Invalidate();
    return;
  }
  if (V == Down_) return;
  // Keeps one button of the group down: without AllowAllUp_, the pressed one comes up only when
  // another button's broadcast releases it.
  if (Down_ && !AllowAllUp_) return;
  Down_ = V;
  if (V) {
    // After a mouse press State_ is already bsDown and MouseUp repaints by itself, so only a
    // change made from code needs the repaint here.
    if (State_ == bsUp) Invalidate();
    State_ = bsExclusive;
  } else {
    State_ = bsUp;
    Invalidate();
  }
  // Sent last, when this button's own state is settled, because releasing the others can run their
  // action handlers.
  if (V) UpdateExclusive();
}

void TAdvGridButton::UpdateExclusive() {
  if (GroupIndex_ == 0 || !Parent_) return;
  // The pointer is cast to TControl first because WndProc reads LParam back as a TControl; the two
  // casts must name the same type.
  TMessage M{CM_BUTTONPRESSED, static_cast<WPARAM>(GroupIndex_), reinterpret_cast<LPARAM>(static_cast<TControl*>(this)), 0};
  Parent_->Broadcast(M);
}

void TAdvGridButton::SetColorScheme(Integer Scheme) {
  // Sets most fields directly rather than through the setters, so that the closing Invalidate
  // covers them together. Every scheme forces a flat, square-cornered button without a resting
  // border.
  BorderColor_ = clNone;
  Rounded_ = false;
  Flat_ = true;
  if (Scheme == 0) {
    SetColor(clBtnFace);
    ColorTo_ = clNone;
    ColorHot_ = 0x00EED2C1;
    ColorHotTo_ = clNone;
    ColorDown_ = 0x00E2B598;
    ColorDownTo_ = clNone;
    ColorChecked_ = 0x00E8E6E1;
    ColorCheckedTo_ = clNone;
    BorderDownColor_ = BorderHotColor_ = 0x00C56A31;
  } else {
    static const TColor Face[4][2] = {
        {0, 0}, {0x00FDEADA, 0x00E4AE88}, {0x00CFF0EA, 0x008CC0B1}, {0x00ECE2E1, 0x00B39698}};
    // Row 0 of the table is a filler so that schemes 1 to 3 index it directly. Numbers outside the
    // range use row 1, so both 7 and -1 look like scheme 1.
    const Integer S = Scheme < 1 || Scheme > 3 ? 1 : Scheme;
    SetColor(Face[S][0]);
    ColorTo_ = Face[S][1];
    ColorHot_ = 0x00CCF4FF;
    ColorHotTo_ = 0x0091D0FF;
    ColorDown_ = 0x004E91FE;
    ColorDownTo_ = 0x008ED3FF;
    ColorChecked_ = 0x008ED3FF;
    ColorCheckedTo_ = 0x0055ADFF;
    BorderDownColor_ = BorderHotColor_ = clBlack;
  }
  Invalidate();
}

void TAdvGridButton::ThemeAdapt() { SetColorScheme(GetXPColorScheme()); }

void TAdvGridButton::Loaded() {
  TGraphicControl::Loaded();
  // Glyph and options are complete by now, so the shadow that SetShaded put off can be built.
  // Theme colours come last and therefore win over the loaded ones.
  if (Shaded_) BuildShadow();
  if (AutoThemeAdapt_) ThemeAdapt();
}

void TAdvGridButton::Click() { TGraphicControl::Click(); }

// Compares the real pointer position with Hot_ and sends the enter or leave message itself when
// they disagree. This catches up on changes WndProc ignored, such as a leave during a press.
void TAdvGridButton::UpdateTracking() {
  if (!Flat_ || !IsEnabledAll()) return;
  TPoint P{};
  ::GetCursorPos(&P);
  const bool Over = FindDragTarget(P, true) == this;
  if (Over != Hot_) {
    TMessage M{static_cast<UINT>(Over ? CM_MOUSEENTER : CM_MOUSELEAVE), 0, 0, 0};
    WndProc(M);
  }
}

void TAdvGridButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !IsEnabledAll()) return;
  // The right-hand 12 pixels form the drop-down part: at width 40 it starts at X = 28. A press
  // there never sets Dragging_, so its release does not click the button.
  if (DropDownButton_ && X >= Width_ - 12) {
    State_ = bsUp;
    Hot_ = false;
    Repaint();
    // Runs before DropDownMenu_ is read, so a handler can still fill, assign or replace the menu.
    if (OnDropDown) OnDropDown(this);
    if (DropDownMenu_) {
      const TPoint P = ClientToScreen(TPoint{0, Height_});
      // Where there is no room below, the menu opens above the button instead of over it.
      DropDownMenu_->SetPopupExclude(Bounds(P.X, P.Y - Height_, Width_, Height_));
      DropDownMenu_->Popup(P.X, P.Y);
    }
    return;
  }
  // A grouped button that is already down keeps its look when pressed again; a check button shows
  // the press in either state.
  if (!Down_) {
    State_ = bsDown;
    Invalidate();
  }
  if (Style_ == tasCheck) {
    State_ = bsDown;
    Repaint();
  }
  // Marks a press that began on this button. MouseMove follows it and MouseUp acts only if it is
  // set.
  Dragging_ = true;
}

void TAdvGridButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (Dragging_) {
    const bool In = X >= 0 && X < Width_ && Y >= 0 && Y <= Height_;
    // Sliding off a raised button shows it up and sliding back shows it pressed, while a button
    // that is down keeps its down look. Comparing with State_ avoids a repaint on every move.
    TButtonState S = In ? (Down_ ? bsExclusive : bsDown) : (Down_ ? bsExclusive : bsUp);
    if (Style_ == tasCheck && Down_) S = bsDown;
    if (S != State_) {
      State_ = S;
      Invalidate();
    }
  } else if (!Hot_) {
    UpdateTracking();
  }
}

void TAdvGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // Releases that do not end a press begun here are ignored, including those after a press on the
  // drop-down part.
  if (!Dragging_ || Button != mbLeft) return;
  Dragging_ = false;
  const bool In = X >= 0 && X < Width_ && Y >= 0 && Y <= Height_;
  if (GroupIndex_ == 0) {
    State_ = bsUp;
    // Cleared without asking where the pointer is; UpdateTracking at the end lights the button
    // again if the pointer is still over it.
    Hot_ = false;
    if (Style_ == tasCheck && In) {
      Down_ = !Down_;
      State_ = Down_ ? bsExclusive : bsUp;
    }
    if (In) Invalidate();
  } else if (In) {
    // SetDown may refuse: a lone pressed button without AllowAllUp_ stays down, yet the click
    // below still happens.
    SetDown(!Down_);
    if (Down_) Repaint();
  } else if (Down_) {
    State_ = bsExclusive;
    Repaint();
  }
  // Comes after the state change, so a click handler reads the new Down_ value.
  if (In) Click();
  UpdateTracking();
}

void TAdvGridButton::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CM_BUTTONPRESSED: {
      // Other kinds of buttons on the parent announce their groups too: only a grid button's
      // counts here.
      auto* Sender = dynamic_cast<TAdvGridButton*>(reinterpret_cast<TControl*>(M.LParam));
      // The broadcast reaches the sender as well, and buttons of other groups; all of these leave
      // here. Group 0 means no group.
      if (!Sender || Sender == this || static_cast<Integer>(M.WParam) != GroupIndex_ || GroupIndex_ == 0) return;
      // Read first: the action's handlers may free the sender, or this button.
      const bool allowAllUp = Sender->AllowAllUp_;
      if (Down_) {
        Down_ = false;
        State_ = bsUp;
        // The button is already marked up when the handlers run. A false result leaves at once,
        // without touching another member.
        if (!UncheckAction(this)) return;
        Invalidate();
      }
      // Takes over the sender's flag so that the whole group follows one rule.
      AllowAllUp_ = allowAllUp;
      return;
    }
    case CM_MOUSEENTER:
      TGraphicControl::WndProc(M);
      // While any control holds the mouse, passing over this button must not light it up.
      if (Flat_ && IsEnabledAll() && !Hot_ && !GetCaptureControl()) {
        Hot_ = true;
        Invalidate();
      }
      return;
    case CM_MOUSELEAVE:
      TGraphicControl::WndProc(M);
      // The highlight stays for the length of a press; MouseUp sorts it out afterwards.
      if (Hot_ && !Dragging_) {
        Hot_ = false;
        Invalidate();
      }
      return;
    case WM_LBUTTONDBLCLK:
      TGraphicControl::WndProc(M);
      return;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_SYSCOLORCHANGE:
      TGraphicControl::WndProc(M);
      Invalidate();
      return;
    case WM_THEMECHANGED:
    case CM_SYSFONTCHANGED:
      TGraphicControl::WndProc(M);
      if (AutoThemeAdapt_) ThemeAdapt();
      return;
    default:
      TGraphicControl::WndProc(M);
  }
}

void TAdvGridButton::Paint() { PaintTo(GetCanvas()); }

void TAdvGridButton::PaintTo(TCanvas* C) {
  const bool Enabled = IsEnabledAll();
  // Painting also brings State_ in line with the enabled state. Clearing Dragging_ cancels a press
  // in progress, so the later release does not click a disabled button.
  if (!Enabled) {
    State_ = bsDisabled;
    Dragging_ = false;
  } else if (State_ == bsDisabled) {
    State_ = Down_ && GroupIndex_ != 0 ? bsExclusive : bsUp;
  }
  const bool CheckDown = Style_ == tasCheck && Down_;
  // A checked button shares bsDown with a held one; Pressed below, which also needs Dragging_,
  // tells them apart.
  if (CheckDown) State_ = bsDown;
  C->GetFont()->Assign(GetFont());
  TRect R{0, 0, Width_, Height_};
  const bool Design = Designing();
  const bool Pressed = State_ == bsDown && Dragging_;

  if (Flat_) {
    // Leaves a one-pixel rim, in which the rounded outline is drawn further down.
    if (BorderDownColor_ == clNone || Rounded_) R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    if (!Hot_ || !Enabled || Design) {
      if (CheckDown) {
        DrawButtonGradient(C, ColorChecked_, ColorCheckedTo_, Rounded_ ? clNone : BorderDownColor_, 16, R, false);
      } else if (ColorTo_ == clNone) {
        C->GetBrush()->SetColor(GetColor());
        C->FillRect(R);
      } else {
        DrawButtonGradient(C, GetColor(), ColorTo_, Rounded_ ? clNone : (Down_ ? BorderDownColor_ : BorderColor_), 16,
                           R, false);
      }
      if (BorderColor_ != clNone) {
        C->GetBrush()->SetStyle(bsClear);
        C->GetPen()->SetColor(BorderColor_);
        if (Rounded_) C->RoundRect(TRect{R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1}, 8, 8);
        else C->Rectangle(R);
        C->GetBrush()->SetStyle(bsSolid);
      }
    } else {
      TColor Fill = ColorHot_, FillTo = ColorHotTo_, Border = BorderHotColor_;
      // Colour choice under the pointer: hot by default, down colours while pressed, checked
      // colours for a checked button that is not being pressed.
      if (State_ == bsDown && !(CheckDown && !Dragging_)) Fill = ColorDown_, FillTo = ColorDownTo_, Border = BorderDownColor_;
      if (CheckDown && !Dragging_) Fill = ColorChecked_, FillTo = ColorCheckedTo_, Border = BorderDownColor_;
      if (FillTo != clNone) {
        DrawButtonGradient(C, Fill, FillTo, Rounded_ ? clNone : Border, 16, R, false);
      } else {
        C->GetBrush()->SetColor(Fill);
        // Where no square border is wanted, the pen takes the fill colour so that Rectangle shows
        // no edge.
        C->GetPen()->SetColor(Rounded_ ? Fill : (Border == clNone ? Fill : Border));
        C->Rectangle(R);
      }
      const TColor Outline = Pressed ? BorderDownColor_ : BorderHotColor_;
      if (Rounded_ && Outline != clNone) {
        C->GetBrush()->SetStyle(bsClear);
        C->GetPen()->SetColor(Outline);
        C->RoundRect(TRect{R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1}, 8, 8);
        C->GetBrush()->SetStyle(bsSolid);
      }
      if (DropDownButton_ && Border != clNone) {
        C->GetPen()->SetColor(Border);
        C->MoveTo(R.Right - 12, R.Top);
        C->LineTo(R.Right - 12, R.Bottom);
      }
    }
    R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  } else {
    // Visual styles never apply here: the classic push-button frame.
    Cardinal Flags = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
    if (State_ == bsDown || State_ == bsExclusive) Flags |= DFCS_PUSHED;
    // DFCS_ADJUSTRECT makes this call shrink R to the inside of the frame, so the layout below
    // works for both looks.
    DrawFrameControl(C, R, DFC_BUTTON, Flags);
  }

  TPoint Offset{0, 0};
  if (State_ == bsDown || State_ == bsExclusive) {
    if (State_ == bsExclusive && (!Flat_ || !Hot_)) {
      // Grows R by one pixel to undo the inset, so the checked colour reaches the border. A hot
      // flat button skips this because its fill is already painted.
      const TRect E{R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1};
      if (ColorCheckedTo_ != clNone) DrawButtonGradient(C, ColorChecked_, ColorCheckedTo_, clNone, 16, E, false);
      else {
        C->GetBrush()->SetColor(ColorChecked_);
        C->FillRect(E);
      }
    }
    if (!Flat_ && !Design) Offset = {1, 1};
  }
  const bool ShadeHot = Flat_ && Hot_ && Enabled && Shaded_ && !Pressed;
  // Lifts the glyph up and left by one pixel. Its shadow, drawn 2 pixels further on, ends up one
  // pixel down and right of the resting place.
  if (ShadeHot) Offset = {-1, -1};

  if (DropDownButton_) {
    const Integer Mid = R.Top + R.Height() / 2;
    // A small triangle pointing down: with R.Right = 40 and Mid = 11 its corners are (32,10),
    // (36,10) and (34,12). The strip is then cut off R so that glyph and caption are laid out
    // beside it.
    const TPoint Tri[3] = {{R.Right - 8, Mid - 1}, {R.Right - 4, Mid - 1}, {R.Right - 6, Mid + 1}};
    C->GetPen()->SetColor(GetFont()->GetColor());
    C->GetBrush()->SetColor(GetFont()->GetColor());
    C->Polygon(Tri, 3);
    R.Right -= 12;
  }

  // Layout of glyph and caption.
  TBitmap* Glyph = Glyph_.get();
  // Later lines override earlier ones, so disabled beats down and down beats hot. An empty variant
  // is skipped and the previous choice stands.
  if (Hot_ && !Pressed && !GlyphHot_->GetEmpty() && !Design) Glyph = GlyphHot_.get();
  if ((Pressed || State_ == bsExclusive) && !GlyphDown_->GetEmpty()) Glyph = GlyphDown_.get();
  if (!Enabled && !GlyphDisabled_->GetEmpty()) Glyph = GlyphDisabled_.get();
  const std::string Caption = ShowCaption_ ? GetCaption() : std::string();
  const TSize GS{Glyph->GetEmpty() ? 0 : Glyph->GetWidth(), Glyph->GetEmpty() ? 0 : Glyph->GetHeight()};
  TRect TR{0, 0, R.Width(), 0};
  TSize TS{0, 0};
  if (!Caption.empty()) {
    // DT_CALCRECT only measures: nothing is drawn, and TR comes back with the size of the text.
    DrawText(C, Caption, TR, DT_CALCRECT | DT_CENTER | DT_SINGLELINE);
    TS = {TR.Width(), TR.Height()};
  }
  // The layout is computed along one axis, horizontal or vertical, so the same arithmetic serves
  // all four glyph positions.
  const bool Horz = Layout_ == blGlyphLeft || Layout_ == blGlyphRight;
  const Integer Avail = Horz ? R.Width() : R.Height();
  const Integer GAlong = Horz ? GS.cx : GS.cy, TAlong = Horz ? TS.cx : TS.cy;
  Integer Spacing = (Caption.empty() || GAlong == 0) ? 0 : Spacing_;
  Integer Margin = Margin_;
  // Take Avail 100, glyph 16, text 40. With both at -1, margin and spacing are 44 / 3 = 14. With
  // spacing 4, the margin is 41 / 2 = 20. With margin 10 and spacing -1, the spacing is 34 / 2 =
  // 17, which centres the text in the remaining room.
  if (Margin == -1 && Spacing_ == -1) {
    Margin = Spacing = (Avail - GAlong - TAlong) / 3;
  } else if (Margin == -1) {
    Margin = (Avail - GAlong - Spacing - TAlong + 1) / 2;
  } else if (Spacing_ == -1) {
    Spacing = (Avail - Margin - GAlong - TAlong) / 2;
  }
  TPoint GP, TP;
  const Integer GAcross = Horz ? (R.Height() - GS.cy + 1) / 2 : (R.Width() - GS.cx + 1) / 2;
  const Integer TAcross = Horz ? (R.Height() - TS.cy + 1) / 2 : (R.Width() - TS.cx + 1) / 2;
  TButtonLayout L = Layout_;
  // Right-to-left reading swaps left and right only; top and bottom layouts stay as they are.
  if (UseRightToLeftAlignment()) {
    if (L == blGlyphLeft) L = blGlyphRight;
    else if (L == blGlyphRight) L = blGlyphLeft;
  }
  Integer GAt, TAt;
  if (L == blGlyphLeft || L == blGlyphTop) {
    GAt = Margin;
    TAt = Margin + GAlong + Spacing;
  } else {
    // Mirrored case, measured from the far end: with Avail 100, margin 20, glyph 16, spacing 4 and
    // text 40, the glyph starts at 64 and the text at 20.
    GAt = Avail - Margin - GAlong;
    TAt = GAt - Spacing - TAlong;
  }
  GP = Horz ? TPoint{GAt, GAcross} : TPoint{GAcross, GAt};
  TP = Horz ? TPoint{TAt, TAcross} : TPoint{TAcross, TAt};
  // Up to here positions are relative to R; this moves them to control coordinates and adds the
  // pressed or lifted shift.
  GP = {GP.X + R.Left + Offset.X, GP.Y + R.Top + Offset.Y};
  TP = {TP.X + R.Left + Offset.X, TP.Y + R.Top + Offset.Y};
  if (GetCaption().empty()) GP = {0, 0};
  GlyphPos_ = GP;
  CaptionRect_ = TRect{TP.X, TP.Y, TP.X + TS.cx, TP.Y + TS.cy};

  if (!Glyph->GetEmpty()) {
    // The shadow goes first so that the glyph covers it.
    if (ShadeHot && !Shadow_->GetEmpty()) {
      Shadow_->SetTransparent(true);
      C->Draw(GP.X + 2, GP.Y + 2, Shadow_.get());
    }
    Glyph->SetTransparent(true);
    C->Draw(GP.X, GP.Y, Glyph);
  }
  if (!Caption.empty()) {
    SetBkMode(C, TRANSPARENT);
    Cardinal F = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (UseRightToLeftReading()) F |= DT_RTLREADING;
    TRect CR = CaptionRect_;
    if (!Enabled) {
      // Disabled text is drawn twice, a highlight copy one pixel down and right and then the
      // shadow colour on top, which looks engraved.
      TRect H{CR.Left + 1, CR.Top + 1, CR.Right + 1, CR.Bottom + 1};
      C->GetFont()->SetColor(clBtnHighlight);
      DrawText(C, Caption, H, F);
      C->GetFont()->SetColor(clBtnShadow);
      DrawText(C, Caption, CR, F);
    } else {
      // Takes back the lift for the caption, so only the glyph seems to rise.
      if (ShadeHot) CR = TRect{CR.Left + 1, CR.Top + 1, CR.Right + 1, CR.Bottom + 1};
      DrawText(C, Caption, CR, F);
    }
  }
}

TControlActionLink* TAdvGridButton::CreateActionLink() { return new TAdvGridButtonActionLink(this); }
