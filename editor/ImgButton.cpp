/*
 * Paints a push button by hand from its stored colours, images and state flags. PaintWindow packs
 * the pressed, focused and disabled states into an owner-draw request and sends it through
 * WndProc, which hands it to DrawItem. Mouse and focus messages update a flag and ask for a
 * repaint, so drawing reads the fields afresh. The resource image is loaded by SetImageResource
 * or, if the form was still loading then, by the first DrawItem that needs it.
 */
#include "editor/ImgButton.h"

#include <algorithm>

namespace {
constexpr DWORD BS_PUSHBUTTON_ = 0x0000;
constexpr DWORD BS_OWNERDRAW_ = 0x000B;
constexpr DWORD BS_TYPEMASK_ = 0x000F;
}  // namespace

TImgButton::TImgButton(TComponent* AOwner)
    : TButton(AOwner), HiImage_(std::make_unique<TPicture>()), Faded_(std::make_unique<TPngImageEx>()) {
  TButton::SetColor(clBtnFace);
  SetText("TImgButton");
}

// The edit component may outlive the button, so its notification link back to the button has to go
// first.
TImgButton::~TImgButton() {
  if (EditComponent_) EditComponent_->RemoveFreeNotification(this);
}

void TImgButton::SetBorderColor(TColor V) {
  BorderColor_ = V;
  Repaint();
}

void TImgButton::SetColor(TColor V) {
  FaceColor_ = V;
  TButton::SetColor(V);
  Repaint();
}

void TImgButton::SetCaption(const std::string& V) {
  SetText(V);
  Repaint();
}

void TImgButton::SetEditComponent(TComponent* V) {
  if (V == EditComponent_) return;
  if (EditComponent_) EditComponent_->RemoveFreeNotification(this);
  EditComponent_ = V;
  if (V) V->FreeNotification(this);
}

void TImgButton::SetDefault(bool V) {
  TButton::SetDefault(V);
  // The default look follows IsActiveDefault, not V, because another button may be the form's
  // active default at the moment.
  SetButtonStyle(IsActiveDefault());
}

// Copies V into the button's own picture. DrawItem clears HiImageSet_ again when a resource image
// is in use, so the resource wins over this picture.
void TImgButton::SetButtonHiImage(TPicture* V) {
  HiImage_->Assign(V);
  HiImageSet_ = true;
  Repaint();
}

// While Busy the name is only remembered, and DrawItem loads the image later. Setting the same
// name again does not reload it.
void TImgButton::SetImageResource(const std::string& V) {
  if (V == ImageResource_) return;
  ImageResource_ = V;
  LoadImage();
  Repaint();
}

void TImgButton::SetImageSize(int V) {
  if (V >= 0) ImageSize_ = V;
  Repaint();
}

void TImgButton::SetFlat(bool V) {
  Flat_ = V;
  Repaint();
}

void TImgButton::SetLayout(TButtonLayout V) {
  if (V == Layout_) return;
  Layout_ = V;
  Repaint();
}

void TImgButton::SetMargin(int V) {
  if (V == Margin_ || V < -1) return;
  Margin_ = V;
  Repaint();
}

void TImgButton::SetNoText(bool V) {
  NoText_ = V;
  Repaint();
}

void TImgButton::SetOverMargin(int V) {
  if (V >= 0) OverMargin_ = V;
  Repaint();
}

void TImgButton::SetOverColor(TColor V) {
  OverColor_ = V;
  Repaint();
}

void TImgButton::SetRounded(bool V) {
  Rounded_ = V;
  Repaint();
}

void TImgButton::SetStyle(TButtonStyle V) {
  if (V == Style_) return;
  Style_ = V;
  Repaint();
}

// A failed load switches ImageResLoad_ off, so that DrawItem does not try again at each paint. A
// later successful load does not switch it back on; SetImageResLoad does.
void TImgButton::LoadImage() {
  if (Busy()) return;
  if (!Png_) Png_ = std::make_unique<TPngImageEx>();
  if (LoadPngResource(Png_.get(), ImageResource_, ResourceModule()))
    MakeFadedPng(Png_.get(), Faded_.get());
  else
    ImageResLoad_ = false;
}

void TImgButton::SetButtonStyle(bool ADefault) {
  if (ADefault == IsDefault_) return;
  IsDefault_ = ADefault;
  Repaint();
}

void TImgButton::Notification(TComponent* AComponent, TOperation Operation) {
  TButton::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == EditComponent_) EditComponent_ = nullptr;
}

void TImgButton::CreateParams(TCreateParams& Params) {
  TButton::CreateParams(Params);
  // The button type is a number in the low four bits, not a set of flags, so the old type is
  // masked out first: 4 merely or-ed with 0x0B would give 0x0F.
  Params.Style = (Params.Style & ~BS_TYPEMASK_) | BS_PUSHBUTTON_ | BS_OWNERDRAW_;
}

// Our windows paint themselves; the owner-draw request is made here and reflected to the
// button, as the parent would for a real owner-drawn button.
void TImgButton::PaintWindow(HDC DC) {
  DRAWITEMSTRUCT D;
  D.CtlType = ODT_BUTTON;
  D.itemAction = ODA_DRAWENTIRE;
  if (Pressed_) D.itemState |= ODS_SELECTED;
  if (Focused()) D.itemState |= ODS_FOCUS;
  if (!IsEnabledAll()) D.itemState |= ODS_DISABLED;
  D.hwndItem = GetHandle();
  D.hDC = DC;
  D.rcItem = GetClientRect();
  TMessage M{};
  M.Msg = CN_DRAWITEM;
  // D lives on this stack frame, so the message has to be handled before WndProc returns and must
  // not be queued or kept.
  M.LParam = reinterpret_cast<LPARAM>(&D);
  WndProc(M);
}

void TImgButton::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CN_DRAWITEM:
      DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam));
      M.Result = 1;
      return;
    case CN_MEASUREITEM: {
      auto* MI = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
      // A negative size would turn into a huge number in the cast to UINT, hence the floor of 0.
      MI->itemWidth = static_cast<UINT>(std::max(0, GetWidth()));
      MI->itemHeight = static_cast<UINT>(std::max(0, GetHeight()));
      M.Result = 1;
      return;
    }
    case CM_MOUSEENTER:
      TButton::WndProc(M);
      Hover_ = true;
      Repaint();
      return;
    case CM_MOUSELEAVE:
      TButton::WndProc(M);
      Hover_ = false;
      Repaint();
      return;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
      TButton::WndProc(M);
      Repaint();
      return;
    // Reports the background as erased without painting it: DrawItem fills the whole client area
    // first, and a separate erase would only flicker.
    case WM_ERASEBKGND:
      M.Result = 1;
      return;
    case WM_LBUTTONDBLCLK:
      // A double click is a second press, not a double click.
      M.Msg = WM_LBUTTONDOWN;
      TButton::WndProc(M);
      return;
    case CM_FOCUSCHANGED:
      TButton::WndProc(M);
      SetButtonStyle(IsActiveDefault());
      return;
    default: break;
  }
  TButton::WndProc(M);
}

void TImgButton::Shape(TCanvas* C, const TRect& R) {
  if (Rounded_)
    C->RoundRect(R, 5, 5);
  else
    C->Rectangle(R);
}

// Paints from back to front: OverColor_, face or frame, default mark, image, text. R shrinks along
// the way, so the image and text are placed from Client and the button's size instead.
void TImgButton::DrawItem(const DRAWITEMSTRUCT& DIS) {
  TCanvas* C = DIS.hDC;
  if (!C) return;
  TRect Client = GetClientRect();
  TRect R = Client;
  C->GetPen()->SetStyle(psSolid);
  C->GetPen()->SetWidth(1);
  C->GetPen()->SetColor(OverColor_);
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(OverColor_);
  // This fill stays visible in the OverMargin_ strips and outside the corners of a rounded face.
  C->Rectangle(R);
  if (InState(csDesigning)) {
    C->GetBrush()->SetStyle(bsClear);
    C->GetPen()->SetColor(clSilver);
    C->Rectangle(R);
    C->GetBrush()->SetStyle(bsSolid);
  }
  R.Top += OverMargin_;
  R.Bottom -= OverMargin_;
  bool Pressed = DIS.itemState & ODS_SELECTED;
  bool HasFocus = DIS.itemState & ODS_FOCUS;
  C->GetFont()->Assign(GetFont());

  if (Flat_) {
    if (!Pressed) {
      C->GetPen()->SetColor(BorderColor_);
      C->GetPen()->SetWidth(1);
      C->GetBrush()->SetColor(Hover_ ? HoverColor_ : FaceColor_);
      Shape(C, R);
      // Leaves the border just drawn and moves R in by one pixel, so the hover lines below fall
      // inside it. The pen takes the brush's colour to keep the inner shape free of a second
      // border.
      if (IsDefault_) {
        R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
        C->GetPen()->SetColor(C->GetBrush()->GetColor());
        Shape(C, R);
      }
      if (Hover_) {
        const int L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
        // White on the left and top and shadow on the right and bottom make the face look raised.
        // The rounded case stops the lines short of the corners.
        C->GetPen()->SetColor(clWhite);
        if (Rounded_) {
          C->Polyline(std::vector<TPoint>{{L + 1, B - 3}, {L + 1, T + 3}, {L + 2, T + 3}});
          C->Polyline(std::vector<TPoint>{{L + 2, T + 2}, {L + 3, T + 1}});
          C->Polyline(std::vector<TPoint>{{L + 3, T + 1}, {Rt - 3, T + 1}});
          C->GetPen()->SetColor(clBtnShadow);
          C->Polyline(std::vector<TPoint>{{Rt - 1, T + 3}, {Rt - 1, B - 3}});
          C->Polyline(std::vector<TPoint>{{Rt - 3, B - 1}, {L + 3, B - 1}});
        } else {
          C->Polyline(std::vector<TPoint>{{L, B - 1}, {L, T}, {Rt, T}});
          C->GetPen()->SetColor(clBtnShadow);
          C->Polyline(std::vector<TPoint>{{Rt - 1, T}, {Rt - 1, B - 1}, {L, B - 1}});
        }
      }
    } else {
      C->GetPen()->SetColor(clBtnShadow);
      C->GetPen()->SetWidth(2);
      C->GetBrush()->SetColor(DownColor_);
      Shape(C, R);
      C->GetPen()->SetWidth(1);
      C->Polyline(std::vector<TPoint>{{R.Left, R.Bottom - 1}, {R.Left, R.Top}, {R.Right, R.Top}});
    }
  } else {
    if (IsDefault_ || HasFocus) {
      C->GetBrush()->SetStyle(bsClear);
      C->GetPen()->SetColor(clWindowFrame);
      C->Rectangle(R);
      C->GetBrush()->SetStyle(bsSolid);
      R = Rect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    }
    if (Pressed) {
      C->GetPen()->SetColor(clBtnShadow);
      C->GetBrush()->SetColor(clBtnFace);
      C->Rectangle(R);
    } else {
      Cardinal State = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
      if (DIS.itemState & ODS_DISABLED) State |= DFCS_INACTIVE;
      DrawFrameControl(C, R, DFC_BUTTON, State);
    }
  }

  if (IsDefault_) {
    int M = OverMargin_ + 2;
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clBtnFace);
    C->GetFont()->SetColor(clBlack);
    C->DrawFocusRect(Rect(Client.Left + M, Client.Top + M, Client.Right - M, Client.Bottom - M));
    // Brings back the button's own font colour after the black set above.
    C->GetFont()->Assign(GetFont());
  }

  TRect Content = Rect(Client.Left + OverMargin_, Client.Top + OverMargin_, Client.Right - OverMargin_,
                       Client.Bottom - OverMargin_);
  // ImageSize_ is the size used when no picture is measured below, as for the outline drawn in the
  // designer.
  int ImgW = ImageSize_, ImgH = ImageSize_;
  if (ImageResLoad_ && !Busy()) {
    if (!Png_ || Png_->GetEmpty()) LoadImage();
    ImgW = Png_ ? Png_->GetWidth() : 0;
    ImgH = Png_ ? Png_->GetHeight() : 0;
    HiImageSet_ = false;
  }
  if (HiImageSet_) {
    ImgW = HiImage_->GetWidth();
    ImgH = HiImage_->GetHeight();
  }

  int TextRight = 0;
  if (!NoText_) {
    TRect TR = Content;
    // DT_CALCRECT only measures: it sets TR.Right to the left edge plus the text width and draws
    // nothing.
    DrawTextEx(C, GetText(), -1, &TR, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_EXTERNALLEADING,
               nullptr);
    TextRight = TR.Right;
  }
  // Centres image and text as one group. With width 100, TextRight 40 and a 16 pixel wide resource
  // image, X is (100 - 40 - 16) / 2 = 22; the image ends at 38 and the text starts at 42, after
  // the gap of 4.
  int X = (GetWidth() - TextRight - ImgW) / 2;
  TRect ImgRect = Bounds(X, (GetHeight() - ImgH) / 2, ImgW, ImgH);
  if (Pressed) {
    ImgRect.Left += 1;
    ImgRect.Top += 1;
  }
  TRect TextBox = Content;
  TextBox.Left = X;

  // Tested afresh because LoadImage above may have cleared it.
  if (ImageResLoad_) {
    // LoadImage does nothing in this state, so an outline marks the image's place.
    if (Busy()) {
      C->GetBrush()->SetStyle(bsClear);
      C->GetPen()->SetWidth(1);
      C->GetPen()->SetColor(clGreen);
      C->Rectangle(ImgRect);
      C->GetBrush()->SetStyle(bsSolid);
    } else if (Png_ && !Png_->GetEmpty()) {
      C->StretchDraw(ImgRect, (DIS.itemState & ODS_DISABLED) ? static_cast<TGraphic*>(Faded_.get()) : Png_.get());
    }
    TextBox.Left = ImgRect.Right + 4;
  }
  // The picture may have been set from an empty one, so its graphic is checked too. It is drawn at
  // its own size from the top of the content area, and the text moves right past it.
  if (HiImageSet_ && HiImage_->GetGraphic()) {
    C->Draw(TextBox.Left, TextBox.Top, HiImage_->GetGraphic());
    TextBox.Left += HiImage_->GetWidth() + 4;
  }

  TColor Back;
  if (Pressed) {
    // Shifts the text by one pixel right and down, so that it seems to sink with the pressed face.
    TextBox = Rect(TextBox.Left + 1, TextBox.Top + 1, TextBox.Right + 1, TextBox.Bottom + 1);
    Back = DownColor_;
  } else {
    Back = Hover_ ? HoverColor_ : FaceColor_;
  }
  if (NoText_) return;
  // The face under the text is already painted in Back; clear text keeps the embossed shadow.
  C->GetBrush()->SetColor(Back);
  C->GetBrush()->SetStyle(bsClear);
  const Cardinal Flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
  if (!(DIS.itemState & ODS_DISABLED)) {
    C->GetFont()->SetColor(GetFont()->GetColor());
    DrawText(C, GetText(), TextBox, Flags);
  } else {
    // The white copy, one pixel right and down, has to come first so that the grey text covers it
    // and only an embossed edge shows.
    TRect Shadow = Rect(TextBox.Left + 1, TextBox.Top + 1, TextBox.Right + 1, TextBox.Bottom + 1);
    C->GetFont()->SetColor(static_cast<TColor>(0xFFFFFF));
    DrawText(C, GetText(), Shadow, Flags);
    C->GetFont()->SetColor(static_cast<TColor>(0x808080));
    DrawText(C, GetText(), TextBox, Flags);
  }
  C->GetBrush()->SetStyle(bsSolid);
}
