// Whether the POST flow forbids every boot from setup.
#pragma once

bool BootLockedInSetup();
