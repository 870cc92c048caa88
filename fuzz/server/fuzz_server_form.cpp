// The form decoder and the whole request handling behind it: any body gives one
// JSON reply with one member whose "code" and "msg" are texts, and nothing crashes.
// "@K" and "@A" in the input stand for a live session key and its merchant id, so
// that the requests behind the session check are reached too.
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "server/form.h"
#include "server/service.h"

namespace {

Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  bool ok = false;
  try {
    ok = r->parse(text.data(), text.data() + text.size(), &v, &errs);
  } catch (const Json::Exception&) {
    ok = false;  // nested past the reader's limit: no reply of ours may be
  }
  if (!ok) std::abort();
  return v;
}

struct World {
  brenvo::server::Service service{":memory:"};
  std::string key, agentid;
  World() {
    service.HandleForm(
        " type=1001&phone=13800000000&password=fuzz123&names=fuzz&address=fuzz&tel=13800000000"
        "&creditnumber=110101199001011234");
    Json::Value login = Parse(service.HandleForm("type=1002&phone=13800000000&password=fuzz123"));
    key = login["1002"]["tempkey"].asString();
    agentid = login["1002"]["agentid"].asString();
    if (key.empty()) std::abort();
  }
};

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  std::string body(reinterpret_cast<const char*>(data), size);
  ReplaceAll(body, "@K", world.key);
  ReplaceAll(body, "@A", world.agentid);

  brenvo::server::FormResult form = brenvo::server::ParseForm(body);
  if (form.form) {
    for (const auto& [key, value] : form.form->values) {
      if (value.find('\0') != std::string::npos) std::abort();
    }
  } else if (form.error.empty()) {
    std::abort();
  }

  Json::Value v = Parse(world.service.HandleForm(body));
  if (!v.isObject() || v.size() != 1) std::abort();
  const Json::Value& inner = v[v.getMemberNames()[0]];
  if (!inner["code"].isString() || !inner["msg"].isString()) std::abort();
  return 0;
}
