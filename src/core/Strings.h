#pragma once
// Strings: the main module's table of shared names: asset bundle names,
// server command numbers and a few texts. Only `SWF_Home` and `SWF_HomeTmp`
// are read through it by the screens (they may be switched at run time);
// other code writes the same texts directly.
//
//   2 heartbeat (both ways, no reply)     100 login
//   3 static data (push)                  101 player record (push)
//   4 announcement (push)                 102 lesson start and step completion
//   6 server popup (push)                 103 message-board message (push)
//   11, 110, 111 named only               107 profile change
// Beside them, without constants: 106 usage statistics and 108 learning
// records (both without reply) and 109 phone binding.
#include <string>

class Strings {
public:
    Strings() = delete;

    // ----- texts -----
    static constexpr const char* ALERT_ErrorTitle = "游戏出现意外错误";
    static constexpr const char* ALERT_LeaveGame = "是否关闭？";
    static constexpr const char* LOCS_LoginPass = "账号密码";
    static constexpr const char* NAME_Gold = "金币";
    // The customer-service phone number, a setting of the deployment.
    static inline std::string SERVICE_PHONE = "400-000-0000";

    // ----- asset bundles -----
    static constexpr const char* SWF_Default = "SWF_Default";
    static constexpr const char* SWF_Head = "SWF_xuanzhetouxiang";
    static constexpr const char* SWF_login = "SWF_denglujiemian";
    static inline std::string SWF_Home = "SWF_Hall";
    static inline std::string SWF_HomeTmp = "SWF_HallTmp";
    static constexpr const char* SWF_mission = "SWF_guanka";
    static constexpr const char* SWF_GameMain = "SWF_GameMain";
    static constexpr const char* SWF_GameJigsaw = "SWF_Jigsaw";
    static constexpr const char* SWF_Update = "SWF_Update";
    static constexpr const char* SWF_Notice = "SWF_Notice";
    static constexpr const char* SWF_Down = "SWF_DownLoad";
    static constexpr const char* SWF_Message = "SWF_message";
    static constexpr const char* SWF_AniEnd = "SWF_donghuawan";
    static constexpr const char* SWF_TaskShowAni = "SWF_xunzhang";
    static constexpr const char* SWF_FindPic_StartAni = "SWF_donghua_21ti";
    static constexpr const char* SWF_jiazai = "SWF_jiazai";
    static constexpr const char* SWF_ChildCheck = "SWF_ChildCheck";
    static constexpr const char* SWF_ItemIcons = "SWF_zhuangshidaoju";
    static constexpr const char* SWF_RoomView = "SWF_fangjian";
    static constexpr const char* SWF_RoomViewUI = "SWF_RoomUI";
    static constexpr const char* SWF_RoomShop = "SWF_jishi";
    static constexpr const char* SWF_Niudan = "SWF_niudan";
    static constexpr const char* SWF_ClassResult = "SWF_huodejiangli";
    static constexpr const char* SWF_TaskView = "SWF_renwujiemian";

    // ----- server commands -----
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

    // Back to the values of a freshly loaded module.
    static void restoreDefaults() {
        SWF_Home = "SWF_Hall";
        SWF_HomeTmp = "SWF_HallTmp";
    }
};
