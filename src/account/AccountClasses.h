#pragma once
// The account and service screens reached by name and the hall's hooks
// they fill.
//
// registerAccountClasses registers "View_HeadSelect" (made with its close
// function), "View_Licence" (made with the back function, or none),
// "View_customer", "View_messageSend" and the cancellation page's movie
// class "mc_注销界面"; the main module's entry calls it.
// installAccountScreens fills HallScreens' licence, customer, bindPhone and
// filingNumber with these screens; the controller calls it after it filled
// the hall's other links.
namespace pf {
class ModuleClasses;
}

void registerAccountClasses(pf::ModuleClasses& module);
void installAccountScreens();
