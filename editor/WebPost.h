// A non-visual poster of web forms: sends named fields to a web server as one HTTP POST with
// the body type application/x-www-form-urlencoded and keeps the reply as text.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"

// One form field.
class TWebPostItem : public TCollectionItem {
 public:
  explicit TWebPostItem(TCollection* Collection) : TCollectionItem(Collection) {}
  std::string ClassName() const override { return "TWebPostItem"; }
  void Assign(TPersistent* Source) override;

  AnsiString GetName() const { return FName; }
  void SetName(const AnsiString& Value) { FName = Value; }
  AnsiString GetValue() const { return FValue; }
  void SetValue(const AnsiString& Value) { FValue = Value; }

 private:
  AnsiString FName;
  AnsiString FValue;
};

// The ordered list of form fields, owned by its poster.
class TWebPostItems : public TCollection {
 public:
  explicit TWebPostItems(TPersistent* AOwner) : TCollection(ItemsOf<TWebPostItem>(), AOwner) {}
  std::string ClassName() const override { return "TWebPostItems"; }

  // A new empty item at the end.
  TWebPostItem* Add() { return static_cast<TWebPostItem*>(TCollection::Add()); }
  // Raises EListError for an index out of range.
  TWebPostItem* GetItem(Integer Index) const { return static_cast<TWebPostItem*>(TCollection::GetItem(Index)); }
};

using TWebPostError = std::function<void(TObject* Sender, const AnsiString& ErrorStr, Integer ErrorCode)>;
using TWebPostOnProg = std::function<void(TObject* Sender, Cardinal CurPos, Cardinal MaxPos)>;

// Until the component layer is there the poster is a plain persistent object; the owner is kept
// for the form that will own it.
class TWebPost : public TPersistent {
 public:
  explicit TWebPost(TObject* AOwner = nullptr);
  ~TWebPost() override;
  std::string ClassName() const override { return "TWebPost"; }

  AnsiString GetAgent() const { return FAgent; }
  void SetAgent(const AnsiString& Value) { FAgent = Value; }
  // The server's port, 0 meaning the scheme's default (80, or 443 when Secure); also the
  // proxy's port, 0 meaning 8080.
  Integer GetPort() const { return FPort; }
  void SetPort(Integer Value) { FPort = Value; }
  AnsiString GetProxy() const { return FProxy; }
  void SetProxy(const AnsiString& Value) { FProxy = Value; }
  // TLS with the server's certificate and host name verified.
  Boolean GetSecure() const { return FSecure; }
  void SetSecure(Boolean Value) { FSecure = Value; }
  AnsiString GetServer() const { return FServer; }
  void SetServer(const AnsiString& Value) { FServer = Value; }
  AnsiString GetAction() const { return FAction; }
  void SetAction(const AnsiString& Value) { FAction = Value; }
  TWebPostItems* GetItems() const { return FItems.get(); }
  void SetItems(TWebPostItems* Value) { FItems->Assign(Value); }
  // Connect, send and receive time-out in milliseconds when above 0.
  Integer GetTimeOut() const { return FTimeOut; }
  void SetTimeOut(Integer Value) { FTimeOut = Value; }
  AnsiString GetVersion() const;
  void SetVersion(const AnsiString&) {}
  Boolean GetWaitResponse() const { return FWaitResponse; }
  void SetWaitResponse(Boolean Value) { FWaitResponse = Value; }

  TWebPostError OnError;
  TWebPostOnProg OnProgress;  // kept for the form designer; posting reports no progress

  // The reply of the last post.
  AnsiString Response;

  // True only when WaitResponse is set and the whole reply was read.
  Boolean Post();

  // The request body: the fields in order, names and values form-encoded (letters, digits
  // and "*-._" kept, a blank as "+", every other byte as %XX), so that a field's text can never
  // break into the next field.
  AnsiString FormBody() const;

 protected:
  void ReportError(const AnsiString& ErrorStr, Integer ErrorCode);

 private:
  AnsiString FAgent = "WebPost";
  Integer FPort = 0;
  AnsiString FProxy;
  Boolean FSecure = false;
  AnsiString FServer;
  AnsiString FAction;
  std::unique_ptr<TWebPostItems> FItems;
  Integer FTimeOut = 0;
  Boolean FWaitResponse = true;
};
