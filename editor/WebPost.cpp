/*
 * Turns the item list into form fields and sends them as one blocking HTTP POST. Post copies the
 * settings into a request, empties Response, sends, and then either reports a failure through
 * OnError or stores the reply. FormBody encodes the same fields without sending them.
 */
#include "editor/WebPost.h"

#include "platform/core/SysUtils.h"
#include "platform/net/HttpPost.h"

namespace {

constexpr Cardinal WebPostVersionNumber = 0x01000300;

std::vector<THttpFormField> Fields(const TWebPostItems& Items) {
  std::vector<THttpFormField> fields;
  for (Integer i = 0; i < Items.GetCount(); ++i)
    fields.push_back({Items.GetItem(i)->GetName(), Items.GetItem(i)->GetValue()});
  return fields;
}

}  // namespace

// Copies only name and value. Any other source, null included, is left to the base class.
void TWebPostItem::Assign(TPersistent* Source) {
  if (auto* item = dynamic_cast<TWebPostItem*>(Source)) {
    FName = item->FName;
    FValue = item->FValue;
  } else {
    TPersistent::Assign(Source);
  }
}

TWebPost::TWebPost(TObject* AOwner) : FItems(std::make_unique<TWebPostItems>(this)) { (void)AOwner; }

TWebPost::~TWebPost() = default;

AnsiString TWebPost::GetVersion() const {
  Cardinal v = WebPostVersionNumber;
  return IntToStr(v >> 24) + "." + IntToStr((v >> 16) & 0xFF) + "." + IntToStr((v >> 8) & 0xFF) + "." +
         IntToStr(v & 0xFF);
}

AnsiString TWebPost::FormBody() const { return EncodeFormFields(Fields(*FItems)); }

void TWebPost::ReportError(const AnsiString& ErrorStr, Integer ErrorCode) {
  if (ErrorCode == 0 && ErrorStr.empty()) return;
  if (OnError) OnError(this, ErrorStr, ErrorCode);
}

Boolean TWebPost::Post() {
  THttpPostRequest request;
  request.Server = FServer;
  request.Port = FPort;
  request.Path = FAction;
  request.Secure = FSecure;
  if (!Trim(FProxy).empty()) {
    request.Proxy = Trim(FProxy);
    request.ProxyPort = FPort;
  }
  request.Agent = "TWebPost";
  // A negative time-out is passed on as 0, like one that was not set.
  request.TimeOutMs = FTimeOut > 0 ? FTimeOut : 0;
  request.Fields = Fields(*FItems);

  // Emptied before sending, so a failed post cannot leave the previous reply behind.
  Response.clear();
  THttpPostResult result = HttpPostForm(request);
  if (!result.Success) {
    // A reply with an error status is a failure too: the server did not take the form.
    ReportError(result.ErrorText, result.ErrorCode);
    return false;
  }
  // A form that was sent also gives false here and leaves Response empty; only a failure calls
  // OnError.
  if (!FWaitResponse) return false;
  Response = result.Response;
  return true;
}
