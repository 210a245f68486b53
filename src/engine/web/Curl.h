#pragma once

namespace Tessel::Detail {

/// Initialises the transfer library once per process; safe from any thread.
void InitCurl();

}  // namespace Tessel::Detail
