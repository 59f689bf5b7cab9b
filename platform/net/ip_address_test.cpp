#include "platform/net/ip_address.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velmo {
namespace {

TEST(IpAddress, TellsPublicAddressesFromThoseOfThisComputerAndItsNetworks) {
    using namespace std::string_literals;
    const struct {
        std::string address;
        bool numeric;
        bool isPublic;
    } cases[] = {
        {"203.0.113.9", true, true},
        {"8.8.8.8", true, true},
        {"172.32.0.1", true, true},
        {"100.128.0.1", true, true},
        {"0.0.0.0", true, false},
        {"127.0.0.1", true, false},
        {"127.255.255.254", true, false},
        {"10.0.0.1", true, false},
        {"172.16.0.1", true, false},
        {"172.31.255.255", true, false},
        {"192.168.1.1", true, false},
        {"100.64.0.1", true, false},
        {"169.254.169.254", true, false},
        {"224.0.0.1", true, false},
        {"255.255.255.255", true, false},
        {"2001:db8::1", true, true},
        {"2606:4700::1111", true, true},
        {"::", true, false},
        {"::1", true, false},
        {"fe80::1", true, false},
        {"fe80::1%lo", true, false},
        {"fc00::1", true, false},
        {"fd12:3456::1", true, false},
        {"fec0::1", true, false},
        {"ff02::1", true, false},
        {"::ffff:127.0.0.1", true, false},
        {"::ffff:10.0.0.1", true, false},
        {"::ffff:203.0.113.9", true, true},
        {"::127.0.0.1", true, false},
        {"64:ff9b::a00:1", true, false},
        {"64:ff9b::cb00:7109", true, true},
        {"64:ff9b:1::cb00:7109", true, false},
        {"64:ff9b:1:ffff::1", true, false},
        {"64:ff9b:2::cb00:7109", true, true},
        {"2002:cb00:7109::1", true, false},
        {"2002:7f00:1::1", true, false},
        {"2003::1", true, true},
        {"localhost", false, false},
        {"[::1]", false, false},
        {"127.1", false, false},
        {"0x7f.0.0.1", false, false},
        {"", false, false},
        // The whole text must be the address, whatever follows a NUL.
        {"::1\0junk"s, false, false},
        {"2001:db8::1\0<x>"s, false, false},
        {"203.0.113.9\0"s, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isNumericAddress(c.address), c.numeric);
        EXPECT_EQ(isPublicAddress(c.address), c.isPublic);
    }
}

TEST(IpAddress, KnowsThisComputersOwnAddresses) {
    EXPECT_TRUE(isAddressOfThisComputer("127.0.0.1"));
    EXPECT_TRUE(isAddressOfThisComputer("::ffff:127.0.0.1"));
    EXPECT_FALSE(isAddressOfThisComputer("203.0.113.9"));
    EXPECT_FALSE(isAddressOfThisComputer("localhost"));
}

}  // namespace
}  // namespace velmo
