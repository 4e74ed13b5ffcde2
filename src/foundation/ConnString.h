#pragma once
// How a device is reached: not set, serial port or Ethernet with its IPv4
// address, plus the device's MAC address when the identification scan has
// read it. A plain value: copied freely.

#include <cstdint>
#include <string>
#include <vector>

class ConnString {
public:
    enum Kind { NOT_SET = -1, SERIAL = 0, ETHERNET = 1 };

    ConnString() = default;
    ConnString(const ConnString&) = default;
    virtual ~ConnString() = default;
    virtual ConnString& operator=(const ConnString& other);

    // Exactly four numbers, each 0..255: text "ETHER:a.b.c.d", the address word,
    // kind Ethernet, result 0. Otherwise -1 and nothing changes.
    int SetEthernet(const std::vector<int>& ip);
    // Serial port: text "COM:a_b", second word a, kind serial.
    void Com(int a, int b);

    // The MAC address as the device reports it in two values: the four bytes of
    // the first from its high byte down, then the two high bytes of the second
    // (as the device's discovery key shows them).
    void SetMacFromWords(std::uint32_t first, std::uint32_t second);

    // Kind Ethernet: the address as "%d.%d.%d.%d"; other kinds: the text.
    std::string GetIP() const;
    // The address word as "%d.%d.%d.%d" whatever the kind.
    std::string FormatIP() const;
    std::string GetText() const { return text; }

    int kind = NOT_SET;
    std::string text = "Con not set";
    // First number in bits 24-31 ... fourth in bits 0-7.
    std::uint32_t ip = 0;
    // Serial connection: the first of its two numbers.
    std::uint32_t word2 = 0;
    // The device's 6-byte MAC address, empty while unknown.
    std::vector<std::uint8_t> bytes;
};
