#pragma once
// __netinfos: the server table: where the game server is. The application
// core fills it at start (the host is a per-product setting, the ports
// follow the product name).
#include <string>

class __netinfos {
public:
    // "正式" marks the production table, the only one used.
    std::string name;
    // Game server host; a "?" in it is the place host discovery fills.
    std::string ip;
    int port_http = 0;
    int port_ws = 0;

    // "http://" + ip + ":" + port_http.
    std::string urlhttp() const { return "http://" + ip + ":" + std::to_string(port_http); }
    std::string netbackUrl_login() const { return urlhttp() + "/1sdklogin"; }
};
