// Test support: local HTTP(S) servers under the service's host names, a
// local proxy, the test certificate authority and temporary folders.
#pragma once
