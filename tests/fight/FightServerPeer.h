#pragma once
// The content pack's fight tables written for the engine (the packaged
// folder's res/vmserver) and for the local game server, whose side of the
// batched game client then serves them on `server`.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "ContentPack.h"
#include "GameClientPeer.h"
#include "support/HttpTestServer.h"

inline std::unique_ptr<GameClientPeer> serveFightTables(const std::filesystem::path& dir,
                                                        pf::test::HttpTestServer& server) {
    const auto failed = content::ContentPack::buildFightTables(PF_CONTENT_SOURCE "/fight/tables",
                                                               dir / "app" / "res" / "vmserver", dir / "server" / "tables");
    EXPECT_FALSE(failed) << failed.value_or("");
    if (failed) return nullptr;
    auto peer = std::make_unique<GameClientPeer>(dir / "server" / "tables");
    peer->install(server);
    return peer;
}
