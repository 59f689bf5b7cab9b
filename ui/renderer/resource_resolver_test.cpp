/*
 * Runs image sources through the resolver and compares both the result and what the resolver
 * remembers. The large table covers one source per resolver with remote images allowed; the tests
 * after it feed several sources to one resolver to check the order and uniqueness of its lists.
 * The last test takes the hosts of this machine and its network and expects the same blocked
 * result under both policies.
 */
#include "ui/renderer/resource_resolver.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <vector>

namespace velmo {
namespace {

using Resolution = ResourceResolver::Resolution;
using Inline = ResourceResolver::Inline;
using Data = ResourceResolver::Data;
using Remote = ResourceResolver::Remote;
using Blocked = ResourceResolver::Blocked;
using Dropped = ResourceResolver::Dropped;

// `bytes` is the length of the whole address, prefix included. It must not be smaller than the
// prefix, or the unsigned subtraction wraps around to a huge count. The filler "A" is a valid
// base64 character, so length alone decides the outcome.
std::string dataURLOfLength(std::string_view prefix, std::size_t bytes) {
    return std::string(prefix) + std::string(bytes - prefix.size(), 'A');
}

struct ResolveCase {
    const char* name;
    std::string source;
    // The variant takes a bare Inline, Data, Remote, Blocked or Dropped, so a row names just the
    // alternative it expects along with its address.
    Resolution expected;
};

// Each source through a fresh resolver of message "m0" that allows remote images.
const ResolveCase kResolveCases[] = {
    {"content ID in capitals and brackets", "CID:<logo@x>", Inline{"velmo-cid://m0/logo@x"}},
    {"escaped space in a content ID is escaped again", "cid:a%20b", Inline{"velmo-cid://m0/a%20b"}},
    {"content-ID characters stay", "cid:A-z.0_9~@x", Inline{"velmo-cid://m0/A-z.0_9~@x"}},
    {"other characters are escaped", "cid:a/b?c", Inline{"velmo-cid://m0/a%2Fb%3Fc"}},
    {"a malformed escape is taken as written", "cid:50%", Inline{"velmo-cid://m0/50%25"}},
    {"content ID of 512 bytes", "cid:" + std::string(512, 'i'), Inline{"velmo-cid://m0/" + std::string(512, 'i')}},
    {"content ID of 513 bytes", "cid:" + std::string(513, 'i'), Dropped{}},
    {"bare cid prefix", "cid:", Dropped{}},
    {"the message's own inline address stands for its part", "VELMO-CID://m0/a%20b", Inline{"velmo-cid://m0/a%20b"}},
    {"another message's inline address", "velmo-cid://m1/logo", Dropped{}},
    {"cid with only brackets and spaces", "cid:< >", Dropped{}},
    {"data prefix in capitals", "DATA:IMAGE/PNG;BASE64,iVBORw0K", Data{"data:image/png;base64,iVBORw0K"}},
    {"data payload wrapped over lines", "data:image/jpeg;base64,/9j/\r\n4AA\nQ=\n", Data{"data:image/jpeg;base64,/9j/4AAQ="}},
    {"indented wrapped data payload keeps its spaces", "data:image/gif;base64,R0lG\r\n  ODlh", Dropped{}},
    {"data payload with a space", "data:image/png;base64,iVBO Rw0K", Dropped{}},
    {"svg data", "data:image/svg+xml;base64,PHN2Zz4=", Dropped{}},
    {"data without base64", "data:image/png,iVBORw0K", Dropped{}},
    {"empty data payload", "data:image/webp;base64,", Dropped{}},
    {"data URL of 2,097,152 bytes", dataURLOfLength("data:image/png;base64,", 2'097'152),
     Data{dataURLOfLength("data:image/png;base64,", 2'097'152)}},
    {"data URL of 2,097,153 bytes", dataURLOfLength("data:image/png;base64,", 2'097'153), Dropped{}},
    {"protocol-relative source", "//h/x.png", Remote{"https://h/x.png"}},
    {"http is upgraded", "http://h/x.png", Remote{"https://h/x.png"}},
    {"https in capitals", "HTTPS://h/x.png", Remote{"HTTPS://h/x.png"}},
    {"spaces and controls around, tab inside", " \x01https://h/x\t.png \n", Remote{"https://h/x.png"}},
    {"user name", "https://user@h/x.png", Dropped{}},
    {"user name and password", "https://user:pw@h/x.png", Dropped{}},
    {"backslash", "https://h\\x.png", Dropped{}},
    {"other scheme", "ftp://h/x.png", Dropped{}},
    {"javascript", "javascript:alert(1)", Dropped{}},
    {"relative path", "images/x.png", Dropped{}},
    {"empty host", "https:///x.png", Dropped{}},
    {"not a URL", "https://h/a b.png", Dropped{}},
    {"web source of 8,192 bytes", "https://h/" + std::string(8'192 - 10, 'p'), Remote{"https://h/" + std::string(8'182, 'p')}},
    {"web source of 8,193 bytes", "https://h/" + std::string(8'193 - 10, 'p'), Dropped{}},
    {"only spaces", " \t ", Dropped{}},
    {"octal IPv4 host", "https://0336.0.0.1/oct.png", Dropped{}},
    {"hexadecimal short IPv4 host", "http://0x8.1/x.png", Dropped{}},
    {"decimal IPv4 host as one number", "//134744072/x.png", Dropped{}},
    {"canonical IPv4 host", "https://8.8.8.8/x.png", Remote{"https://8.8.8.8/x.png"}},
    {"public hosts beside the local ranges", "https://172.32.0.1/x.png", Remote{"https://172.32.0.1/x.png"}},
    {"a name that only starts like localhost", "https://localhost.example/x.png",
     Remote{"https://localhost.example/x.png"}},
    {"names and addresses beside the local ones", "https://local.example/x.png", Remote{"https://local.example/x.png"}},
    {"a name that ends like .local", "https://printer.locale/x.png", Remote{"https://printer.locale/x.png"}},
    {"the last address below multicast", "https://223.255.255.255/x.png", Remote{"https://223.255.255.255/x.png"}},
    {"beside 6to4", "https://[2003::1]/x.png", Remote{"https://[2003::1]/x.png"}},
    {"IPv6 literal not in its canonical form", "https://[2001:db8:0::1]/x.png", Dropped{}},
    {"public IPv6 literal", "https://[2001:db8::1]/x.png", Remote{"https://[2001:db8::1]/x.png"}},
    {"escaped host is decoded", "https://%68/x.png", Remote{"https://h/x.png"}},
    {"port out of range", "https://h:65536/x.png", Dropped{}},
    {"the page's own remote address stands for its web address", "VELMO-REMOTE:https://h/x.png",
     Remote{"https://h/x.png"}},
    {"a remote address of another scheme", "velmo-remote:ftp://h/x.png", Dropped{}},
};

TEST(ResourceResolver, ResolvesEachKindOfSource) {
    for (const auto& c : kResolveCases) {
        ResourceResolver resolver(RemoteContentPolicy::allowed, "m0");
        EXPECT_EQ(resolver.resolve(c.source), c.expected) << c.name;
        // With remote images allowed, just a local host could add an entry, and the table has
        // none. Dropped sources must leave no trace either.
        EXPECT_TRUE(resolver.blockedRemoteURLs().empty()) << c.name;
    }
}

TEST(ResourceResolver, ListsEachContentIDOnceDecodedInFirstSeenOrder) {
    // The blocking policy makes no difference to inline parts, which travel with the message and
    // need no network.
    ResourceResolver resolver(RemoteContentPolicy::blocked, "m3");
    EXPECT_EQ(resolver.resolve("CID:<logo@x>"), Resolution(Inline{"velmo-cid://m3/logo@x"}));
    EXPECT_EQ(resolver.resolve("cid:a%20b"), Resolution(Inline{"velmo-cid://m3/a%20b"}));
    EXPECT_EQ(resolver.resolve("cid:logo@x"), Resolution(Inline{"velmo-cid://m3/logo@x"}));
    // "a%20b" and "<a b>" both reduce to "a b", as "<logo@x>" and "logo@x" reduce to one ID. A
    // repeat gives the same address again without a new entry.
    EXPECT_EQ(resolver.resolve("cid:<a b>"), Resolution(Inline{"velmo-cid://m3/a%20b"}));
    // The list holds decoded IDs, while the addresses above hold escaped ones. The outer
    // parentheses are needed because the macro would split its arguments at the comma inside the
    // braces.
    EXPECT_EQ(resolver.contentIDs(), (std::vector<std::string>{"logo@x", "a b"}));
}

TEST(ResourceResolver, RecordsEachBlockedURLOnce) {
    ResourceResolver resolver(RemoteContentPolicy::blocked, "m0");
    EXPECT_EQ(resolver.resolve("https://h/x.png"), Resolution(Blocked{"https://h/x.png"}));
    // The http form is upgraded before it is recorded, so it falls together with the https address
    // above and the set keeps one entry.
    EXPECT_EQ(resolver.resolve("http://h/x.png"), Resolution(Blocked{"https://h/x.png"}));
    EXPECT_EQ(resolver.resolve("//h/y.png"), Resolution(Blocked{"https://h/y.png"}));
    // Image data is already in the page and needs no request, so the policy does not touch it.
    EXPECT_EQ(resolver.resolve("data:image/png;base64,AAAA"), Resolution(Data{"data:image/png;base64,AAAA"}));
    // A dropped source is not listed as blocked, even under the blocking policy.
    EXPECT_EQ(resolver.resolve("https://0336.0.0.1/x.png"), Resolution(Dropped{}));
    EXPECT_EQ(resolver.blockedRemoteURLs(), (std::set<std::string>{"https://h/x.png", "https://h/y.png"}));
    EXPECT_TRUE(resolver.contentIDs().empty());
}

// Hosts of this machine and its network, in the spellings a browser reads as them: never loaded
// and always counted as blocked, whichever the policy.
TEST(ResourceResolver, BlocksEveryLocalHostOnBothPolicies) {
    const char* const sources[] = {
        "http://127.0.0.1/x.png",
        "https://127.0.0.1:8080/x.png",
        "//%31%32%37.0.0.1/x.png",
        "https://0177.0.0.1/x.png",
        "http://0x7f.1/x.png",
        "//2130706433/x.png",
        "https://127.1/x.png",
        "https://0x7F000001./x.png",
        "https://0.0.0.0/x.png",
        "https://0/x.png",
        "https://10.1.2.3/x.png",
        "https://172.16.0.1/x.png",
        "https://172.31.255.255/x.png",
        "https://192.168.1.1/x.png",
        "https://169.254.169.254/latest/meta-data",
        "https://100.64.0.1/x.png",
        "https://localhost/x.png",
        "https://LOCALHOST./x.png",
        "https://foo.localhost/x.png",
        "https://%6c%6fcalhost/x.png",
        "https://[::1]/x.png",
        "https://[0:0::1]/x.png",
        "https://[::]/x.png",
        "https://[fe80::1]/x.png",
        "https://[febf::1]/x.png",
        "https://[fc00::1]/x.png",
        "https://[fdab:cdef::1]/x.png",
        "https://[::ffff:127.0.0.1]/x.png",
        "https://[::ffff:7f00:1]/x.png",
        "https://[::ffff:192.168.0.1]/x.png",
        "https://[64:ff9b::10.0.0.1]/x.png",
        "https://localhost../x.png",
        "https://127.0.0.1../x.png",
        "https://localhost.localdomain/x.png",
        "https://localhost6/x.png",
        "https://ip6-localhost/x.png",
        "https://ip6-loopback/x.png",
        "https://_gateway/x.png",
        "https://printer.local/x.png",
        "https://Printer.Local./x.png",
        "https://host.docker.internal/x.png",
        "https://224.0.0.251/x.png",
        "https://239.255.255.250:1900/x.png",
        "https://[ff02::fb]/x.png",
        "https://[64:ff9b:1::a00:1]/x.png",
        "https://[2002:7f00:1::1]/x.png",
        "https://[2002:808:808::1]/x.png",
        "velmo-remote:https://127.0.0.1/x.png",
    };
    char hostName[256] = {};
    // The size passed leaves out the last byte, which stays zero. POSIX does not promise a
    // terminator when a long name is cut.
    ASSERT_EQ(::gethostname(hostName, sizeof hostName - 1), 0);
    // This machine's own name is known at run time alone, so the row is built here. Its port must
    // not keep the host from being recognised.
    const std::string ownHost = std::string("https://") + hostName + ":8443/x.png";
    std::vector<std::string> all(std::begin(sources), std::end(sources));
    all.push_back(ownHost);
    for (const std::string& source : all) {
        for (const auto policy : {RemoteContentPolicy::blocked, RemoteContentPolicy::allowed}) {
            SCOPED_TRACE(source + (policy == RemoteContentPolicy::blocked ? ", blocked" : ", allowed"));
            // A fresh resolver for each policy, so the set checked below holds what this one
            // source added.
            ResourceResolver resolver(policy, "m0");
            const Resolution resolution = resolver.resolve(source);
            const auto* blocked = std::get_if<Blocked>(&resolution);
            // The pointer is followed on the next line, so a failure must stop here. It ends the
            // whole test, and the trace names the source and policy that failed.
            ASSERT_NE(blocked, nullptr);
            // Compared with the address in the result, not with the source, since the resolver may
            // have changed the spelling, for instance from http to https.
            EXPECT_EQ(resolver.blockedRemoteURLs(), std::set<std::string>{blocked->url});
        }
    }
}

}  // namespace
}  // namespace velmo
