#pragma once

// Reports X errors on stderr instead of ending the process, as a JUCE application does.
void ignoreXErrors();
