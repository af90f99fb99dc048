// Shared helpers of the protocol tests: hex literals, a recording transport
// sink, and a clean data model per test.
#pragma once
#include "ResetAll.h"
#include "midi/Transport.h"
#include "protocol/UnitMsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// "F0 00 7E" -> the three bytes.
inline std::string H(const std::string& hex) {
    std::istringstream in(hex);
    std::string out, tok;
    while (in >> tok) out.push_back(static_cast<char>(std::stoi(tok, nullptr, 16)));
    return out;
}

// Bytes -> "F0 00 7E", for readable failure messages.
inline std::string Hex(const std::string& bytes) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

struct RecordingSink : Transport::Sink {
    std::vector<std::string> sent;
    void deliver(const std::string& m) override { sent.push_back(m); }
    std::vector<std::string> hex() const {
        std::vector<std::string> out;
        for (const auto& m : sent) out.push_back(Hex(m));
        return out;
    }
};

// Every module reset, the header built, sends recorded.
class ProtocolTest : public ::testing::Test {
protected:
    RecordingSink sink;
    void SetUp() override {
        resetAll();
        Transport::setSink(&sink);
        UnitMsg::setMessageHeader();
    }
    void TearDown() override { resetAll(); }
};
