// Reading a list reply the way a list loader does, against one plain jsoncpp parse of
// the same text. The loader must stay within 3x the parse and grow linearly.

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <memory>
#include <string>

#include "shell/api/reply.h"

namespace {

const char* const kColumns[] = {"lid", "phone", "password", "names", "types", "creationtime"};

std::string ListReply(int rows) {
  std::string text = R"({"5001":{"code":"0","msg":"查询成功","dataoA":[)";
  for (int i = 0; i < rows; ++i) {
    if (i) text += ',';
    text += R"({"lid":)" + std::to_string(i) + R"(,"phone":"138)" + std::to_string(10000000 + i) +
            R"(","password":"","names":"操作员)" + std::to_string(i) +
            R"(","types":"1","creationtime":"2026-12-14 09:30:00"})";
  }
  text += "]}}";
  return text;
}

void JsoncppParse(benchmark::State& state) {
  const std::string text = ListReply(static_cast<int>(state.range(0)));
  Json::CharReaderBuilder builder;
  for (auto _ : state) {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    try {
      benchmark::DoNotOptimize(reader->parse(text.data(), text.data() + text.size(), &root, &errors));
    } catch (const Json::Exception&) {
      state.SkipWithError("nested past the reader's limit");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Parse, find the rows, then read every column of every row by its path.
void ListLoaderRead(benchmark::State& state) {
  const std::string text = ListReply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    api::JsonHolder reply;
    rg_JieXiJSON(reply, text);
    const api::Node rows = reply.Root().At("//5001.dataoA");
    const int count = rows.Count();
    size_t chars = 0;
    for (int i = 0; i < count; ++i) {
      const std::string row = "//[" + std::to_string(i) + "].";
      for (const char* column : kColumns) chars += rows.Read(row + column).size();
    }
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The same reading through the texts alone: the rows' JSON text is parsed again.
void ListReadThroughTexts(benchmark::State& state) {
  const std::string text = ListReply(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    api::JsonHolder reply;
    rg_JieXiJSON(reply, text);
    api::JsonHolder rows;
    rg_JieXiJSON(rows, rg_QuLuJingZhi(reply, "//5001.dataoA"));
    const int count = rg_QuChengYuanShu(rows);
    size_t chars = 0;
    for (int i = 0; i < count; ++i) {
      const std::string row = "//[" + std::to_string(i) + "].";
      for (const char* column : kColumns) chars += rg_QuLuJingZhi(rows, row + column).size();
    }
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(JsoncppParse)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListLoaderRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ListReadThroughTexts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
