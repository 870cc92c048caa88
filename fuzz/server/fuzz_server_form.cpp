// The form decoder and the whole request handling behind it: any body gives one
// JSON reply with one member whose "code" is a text, and nothing crashes.
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "server/form.h"
#include "server/service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static brenvo::server::Service service(":memory:");
  std::string body(reinterpret_cast<const char*>(data), size);

  brenvo::server::FormResult form = brenvo::server::ParseForm(body);
  if (form.form) {
    for (const auto& [key, value] : form.form->values) {
      if (value.find('\0') != std::string::npos) std::abort();
    }
  } else if (form.error.empty()) {
    std::abort();
  }

  std::string reply = service.HandleForm(body);
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  if (!r->parse(reply.data(), reply.data() + reply.size(), &v, &errs)) std::abort();
  if (!v.isObject() || v.size() != 1) std::abort();
  const Json::Value& inner = v[v.getMemberNames()[0]];
  if (!inner["code"].isString() || !inner["msg"].isString()) std::abort();
  return 0;
}
