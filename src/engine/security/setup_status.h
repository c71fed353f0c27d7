// The setup-status protocol that the engine installs for other drivers, and the hook handlers that decide on the
// POST password prompt and mark the boots around the boot menu.
#pragma once

#include <cstdint>

struct BOARD_SECURITY_STATE_PROTOCOL;

// The board's security state, located once when the driver starts; null when the board has none.
extern const BOARD_SECURITY_STATE_PROTOCOL* BoardSecurityState;

void InstallSetupStatusProtocol();
// Undoes the above when start-up fails, since the image is unloaded next.
void UninstallSetupStatusProtocol();
bool CheckUserPasswordAtPost();
void BootSelectedEntryAndMark();
void DeleteLastBoot();

// Runs the POST password hook: the OR of its handlers' answers, or the engine's prompt when the board lists none.
bool CheckPostPassword();
