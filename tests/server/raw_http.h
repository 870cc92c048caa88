#pragma once
// The hand-written HTTP client of tests/support for the server tests: a
// connection that fails is a test failure.

#include <gtest/gtest.h>

#include "tests/support/raw_http.h"

namespace brenvo::server::testing {

using brenvo::test::ClosedWithin;
using brenvo::test::Dropped;
using brenvo::test::EndsInOrderWithin;
using brenvo::test::PostHead;
using brenvo::test::PostOnce;
using brenvo::test::RawReply;
using brenvo::test::ReadReply;
using brenvo::test::ResidentBytes;
using brenvo::test::SendAll;
using brenvo::test::UploadFromSmallBuffer;

inline int ConnectTo(int port, int receive_window = 0) {
  const int fd = brenvo::test::ConnectTo(port, receive_window);
  EXPECT_GE(fd, 0) << "cannot connect to port " << port;
  return fd;
}

}  // namespace brenvo::server::testing
