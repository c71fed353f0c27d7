// PPP packets of a session, fed to the automata in the state that the input's first bytes choose. The answers go
// nowhere.
#include "tests/fuzz/fuzz.h"
#include "update/net/ppp_link.h"

void FuzzOneInput(ByteSpan input)
{
    if (input.size() < 3)
        return;
    PPPOE_CONFIG config{};
    config.Mru = PppMru;
    config.MruRequest = 1;
    config.LoginNameLength = 4;
    config.PasswordLength = 6;
    __builtin_memcpy(config.Login_Name, "user", 4);
    __builtin_memcpy(config.Login_Password, "secret", 6);
    PPP_LINK link;
    link.PPP_Environment_Init(config, 0x11223344);
    link.SetSink([](void*, Bytes) {}, nullptr);
    link.lcp.LCPCurrentState = static_cast<PppState>(input[0] % 10);
    link.ipcp.IPCPCurrentState = static_cast<PppState>(input[1] % 10);
    link.phase = static_cast<PppPhase>(input[2] % 5);
    link.PPP_Interpret(input.subspan(3));
    link.PPP_Check_Output();
    link.ResendUnanswered();
}
