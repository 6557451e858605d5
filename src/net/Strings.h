#pragma once
// Strings: the app's static constants. For now only the command numbers of
// the command table live here; the app's text constants join them when the
// screens that show them are built.
//
//   2 heartbeat (both ways, no reply)     100 login
//   3 static data (push)                  101 player record (push)
//   4 announcement (push)                 102 lesson start and step completion
//   6 server popup (push)                 103 message-board message (push)
//   11, 110, 111 named only               107 profile change
// Beside them, without constants: 106 usage statistics and 108 learning
// records (both without reply) and 109 phone binding.
class Strings {
public:
    Strings() = delete;

    static constexpr int CMD_HeartBeat = 2;
    static constexpr int CMD_SData = 3;
    static constexpr int CMD_Broadcast = 4;
    static constexpr int CMD_AlertWin = 6;
    static constexpr int CMD_Update = 11;
    static constexpr int CMD_Login = 100;
    static constexpr int CMD_PlayerInfo = 101;
    static constexpr int CMD_MissionControll = 102;
    static constexpr int CMD_Rank = 103;
    static constexpr int CMD_ChangePlayerInfo = 107;
    static constexpr int CMD_Room = 110;
    static constexpr int CMD_Task = 111;
};
