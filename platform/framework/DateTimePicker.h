// The date-time picker: fields of a date or a time edited in place, stepped with the arrow
// keys (up-down mode) or picked from a calendar that drops down (combo mode). Changes reach the
// parent as WM_NOTIFY (DTN_DATETIMECHANGE, DTN_DROPDOWN, DTN_CLOSEUP), reflected as CN_NOTIFY.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/StdCtrls.h"

struct SYSTEMTIME {
  Word wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};
enum : DWORD { GDT_VALID = 0, GDT_NONE = 1 };
struct NMDATETIMECHANGE {
  NMHDR hdr;
  DWORD dwFlags = GDT_VALID;
  SYSTEMTIME st;
};
SYSTEMTIME DateTimeToSystemTime(TDateTime D);
TDateTime SystemTimeToDateTime(const SYSTEMTIME& S);

enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateMode { dmComboBox, dmUpDown };
enum TDTDateFormat { dfShort, dfLong };

class TDateTimePicker;

class TDateTimePicker : public TWinControl {
 public:
  explicit TDateTimePicker(TComponent* AOwner);
  ~TDateTimePicker() override;
  std::string ClassName() const override { return "TDateTimePicker"; }

  TDateTime GetDateTime() const { return DateTime_; }
  void SetDateTime(TDateTime V);
  TDateTime GetDate() const;
  void SetDate(TDateTime V);
  TDateTime GetTime() const;
  void SetTime(TDateTime V);
  TDateTimeKind GetKind() const { return Kind_; }
  void SetKind(TDateTimeKind V);
  TDTDateMode GetDateMode() const { return DateMode_; }
  void SetDateMode(TDTDateMode V);
  TDTDateFormat GetDateFormat() const { return DateFormat_; }
  void SetDateFormat(TDTDateFormat V);
  // The display format ("dd/MM/yyyy" style: d, dd, M/m, MM/mm, yy, yyyy, h, hh, H, HH, n/mm after
  // an hour, nn, s, ss, t, tt, AMPM; quoted text and other characters are literals); empty: the
  // short date or long time format.
  const std::string& GetFormat() const { return Format_; }
  void SetFormat(const std::string& V);
  bool GetShowCheckbox() const { return ShowCheckbox_; }
  void SetShowCheckbox(bool V);
  bool GetChecked() const { return Checked_; }
  void SetChecked(bool V);
  bool GetDroppedDown() const { return Dropped_; }
  TDateTime GetMinDate() const { return MinDate_; }
  void SetMinDate(TDateTime V) { MinDate_ = V; }
  TDateTime GetMaxDate() const { return MaxDate_; }
  void SetMaxDate(TDateTime V) { MaxDate_ = V; }
  // The text shown.
  std::string GetDisplayText() const;
  int GetSelectedField() const { return Field_; }
  void CloseCalendar(bool Accept);

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  void WndProc(TMessage& Message) override;

 protected:
  friend class TCalendarPopup;
  struct TField {
    char Kind = 0;  // 'd' 'm' 'y' 'h' 'n' 's' 'a' (am/pm), 0 literal
    int Width = 0;  // digits shown (2 for dd), 4 for yyyy
    bool H12 = false;
    std::string Literal;
    TRect Box;
  };
  void CreateParams(TCreateParams& Params) override;
  void PaintWindow(HDC DC) override;
  virtual void Change();
  virtual void DropDown();
  virtual void CloseUp();
  void ParseFormat();
  std::string FieldText(const TField& F) const;
  void Step(int Delta);
  void TypeDigit(int Digit);
  // Sets the value as the user does: in range, repainted, DTN_DATETIMECHANGE sent.
  void ChangeByUser(TDateTime V);
  void NotifyParent(UINT Code);
  void OpenCalendar();
  void MoveField(int Delta);
  TRect ButtonRect() const;
  TRect CheckRect() const;

  TDateTime DateTime_ = 0;
  TDateTimeKind Kind_ = dtkDate;
  TDTDateMode DateMode_ = dmComboBox;
  TDTDateFormat DateFormat_ = dfShort;
  std::string Format_;
  bool ShowCheckbox_ = false;
  bool Checked_ = true;
  bool Dropped_ = false;
  TDateTime MinDate_ = 0, MaxDate_ = 0;
  std::vector<TField> Fields_;
  int Field_ = -1;  // index into Fields_ of the selected field
  int Typed_ = 0;
  int TypedDigits_ = 0;
  TCustomControl* Calendar_ = nullptr;
  int UpDownPressed_ = 0;
};
