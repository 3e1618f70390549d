// The rich edit: the memo's edit engine holds the text, caret and selection; a document of
// formatted runs (RtfReader.h) holds fonts, colours, styles and paragraph formats beside it and
// is what the control paints. Lines load and save RTF through our reader and writer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/RtfReader.h"
#include "platform/framework/StdCtrls.h"

class TCustomRichEdit;

enum : UINT { EM_SETBKGNDCOLOR = WM_USER + 67 };

// EM_FORMATRANGE: render (wParam != 0) or measure a character range into a rectangle given in
// twips (1440 per inch) of the device context; lParam 0 releases cached formatting. The answer
// is the first character that did not fit; rc.Bottom becomes the bottom of what was formatted.
struct TCharRange {
  int cpMin = 0;
  int cpMax = -1;
};
struct TFormatRange {
  HDC hdc = nullptr;
  HDC hdcTarget = nullptr;
  TRect rc;
  TRect rcPage;
  TCharRange chrg;
};

enum TAttributeType { atSelected, atDefaultText };
enum TConsistentAttribute { caBold, caColor, caFace, caItalic, caSize, caStrikeOut, caUnderline, caProtected };

// The character format of the selection (or the default format).
class TTextAttributes : public TPersistent {
 public:
  TTextAttributes(TCustomRichEdit* Editor, TAttributeType Type) : Editor_(Editor), Type_(Type) {}
  std::string ClassName() const override { return "TTextAttributes"; }
  std::string GetName() const;
  void SetName(const std::string& V);
  int GetSize() const;  // points
  void SetSize(int V);
  int GetHeight() const;  // pixels
  void SetHeight(int V);
  TFontStyles GetStyle() const;
  void SetStyle(TFontStyles V);
  TColor GetColor() const;
  void SetColor(TColor V);
  void Assign(TPersistent* Source) override;

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  TRtfCharFormat Get() const;
  template <typename F>
  void Change(F Fn);
  TCustomRichEdit* Editor_;
  TAttributeType Type_;
};

// The paragraph format of the paragraphs the selection touches. Indents are in points.
class TParaAttributes : public TPersistent {
 public:
  explicit TParaAttributes(TCustomRichEdit* Editor) : Editor_(Editor) {}
  std::string ClassName() const override { return "TParaAttributes"; }
  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment V);
  int GetFirstIndent() const;
  void SetFirstIndent(int V);
  int GetLeftIndent() const;
  void SetLeftIndent(int V);
  int GetRightIndent() const;
  void SetRightIndent(int V);

 private:
  TRtfParaFormat Get() const;
  template <typename F>
  void Change(F Fn);
  TCustomRichEdit* Editor_;
};

// The lines of a rich edit: paragraphs of the document. Loading reads RTF (or plain text when
// the bytes are not RTF, or PlainText is set); saving writes RTF unless PlainText is set.
class TRichEditStrings : public TStrings {
 public:
  explicit TRichEditStrings(TCustomRichEdit* Editor) : Editor_(Editor) {}
  std::string ClassName() const override { return "TRichEditStrings"; }
  Integer GetCount() const override;
  std::string Get(Integer Index) const override;
  void Put(Integer Index, const std::string& S) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void InsertObject(Integer Index, const std::string& S, TObject* AObject) override;
  std::string GetText() const override;
  void SetText(const std::string& Value) override;
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream) const;
  // A file longer than MaxBytes (counted as read) raises EFOpenError naming the limit.
  void LoadFromFile(const std::string& FileName, size_t MaxBytes = MaxLoadedFileBytes);
  void SaveToFile(const std::string& FileName) const;

 protected:
  // Between BeginUpdate and EndUpdate the document changes and the edit gets its text once.
  void SetUpdateState(bool Updating) override;

 private:
  // Paragraphs [From, From + OldCount) became [From, From + NewCount): the new ones alone are
  // tidied, then the edit follows.
  void ParagraphsChanged(size_t From, size_t OldCount, size_t NewCount);
  TCustomRichEdit* Editor_;
  bool Pending_ = false;
};

class TCustomRichEdit : public TCustomMemo {
 public:
  explicit TCustomRichEdit(TComponent* AOwner);
  ~TCustomRichEdit() override;
  std::string ClassName() const override { return "TCustomRichEdit"; }

  // Text that starts with "{\rtf" is read as RTF, other text is plain.
  void SetText(const std::string& V) override;
  TRichEditStrings* GetLines() { return RichLines_.get(); }
  void SetLines(TStrings* V) { RichLines_->Assign(V); }
  TTextAttributes* GetSelAttributes() { return SelAttributes_.get(); }
  void SetSelAttributes(TTextAttributes* V) { SelAttributes_->Assign(V); }
  TTextAttributes* GetDefAttributes() { return DefAttributes_.get(); }
  void SetDefAttributes(TTextAttributes* V) { DefAttributes_->Assign(V); }
  TParaAttributes* GetParagraph() { return Paragraph_.get(); }
  bool GetPlainText() const { return PlainText_; }
  void SetPlainText(bool V) { PlainText_ = V; }

  // The document behind the text (read-only view) and replacing it as a whole.
  const TRtfDocument& GetDocument() const { return Doc_; }
  void SetDocument(const TRtfDocument& Doc);
  // RTF of the whole document; loading RTF (or plain text) bytes.
  std::string GetRtfText() const { return WriteRtf(Doc_); }
  void LoadRtf(const std::string& Bytes);
  // EM_FORMATRANGE as a call (Render false: measure only).
  int FormatRange(TFormatRange& Range, bool Render);
  TColor GetBackgroundColor() const { return BkColor_; }

  // Fired when the selection (caret or extent) differs from what it was after the previous
  // message the control handled.
  TNotifyEvent OnSelectionChange;
  std::function<void(TObject* Sender, const TRect& Rect)> OnResizeRequest;

  void WndProc(TMessage& Message) override;

 protected:
  friend class TTextAttributes;
  friend class TParaAttributes;
  friend class TRichEditStrings;
  // The text as a whole (RTF, or plain text): AsLines reads plain text as a file's lines, where
  // a final line break only ends the last line; otherwise it starts one more, empty paragraph,
  // as typing it does.
  void SetTextAs(const std::string& V, bool AsLines);
  void PaintWindow(HDC DC) override;
  void Change() override;
  // Pushes the document's text into the edit engine; false when OnChange freed the control.
  bool SyncEngine();
  // The document's paragraphs [From, From + OldCount) were replaced by [From, From + NewCount):
  // the engine replaces only their bytes while it holds the text the paragraph index was made
  // for, else it takes the whole text. False when OnChange freed the control.
  bool SyncParagraphs(size_t From, size_t OldCount, size_t NewCount);
  void IndexParagraphs();
  // Takes a change of the engine's text into the document: the changed middle takes the
  // format of the text before it (or the insertion format).
  void TakeEngineText(const std::string& Text);
  // Units of the engine text: code points with their character and paragraph format.
  struct TUnit {
    char32_t C;
    int Fmt;
    int Para;
  };
  void Flatten(std::vector<TUnit>& Units, std::vector<TRtfCharFormat>& Fmts, std::vector<TRtfParaFormat>& Paras) const;
  void Rebuild(const std::vector<TUnit>& Units, const std::vector<TRtfCharFormat>& Fmts,
               const std::vector<TRtfParaFormat>& Paras);
  TRtfCharFormat FormatFromFont() const;
  void DocChanged();
  void CheckSelectionChange();

  TRtfDocument Doc_;
  TRtfCharFormat Default_;
  bool HasInsertFormat_ = false;
  TRtfCharFormat InsertFormat_;
  std::unique_ptr<TRichEditStrings> RichLines_;
  std::unique_ptr<TTextAttributes> SelAttributes_;
  std::unique_ptr<TTextAttributes> DefAttributes_;
  std::unique_ptr<TParaAttributes> Paragraph_;
  bool PlainText_ = false;
  int Syncing_ = 0;
  // Where each paragraph starts in the engine's text, and the engine's text version and size it
  // was made for; any other change of the document or the engine's text makes it stale.
  std::vector<size_t> ParaStarts_;
  bool ParaStartsValid_ = false;
  unsigned ParaStartsVersion_ = 0;
  size_t ParaStartsTextSize_ = 0;
  TColor BkColor_ = clNone;
  int LastSelStart_ = 0, LastSelLength_ = 0;
};

class TRichEdit : public TCustomRichEdit {
 public:
  explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}
  std::string ClassName() const override { return "TRichEdit"; }
};
