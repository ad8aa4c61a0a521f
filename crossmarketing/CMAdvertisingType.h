#pragma once

// Which kind of ad the player watched.
enum class CMAdvertisingType {
    interstitial = 0,  // shown between screens
    reward = 1,        // a video watched for a reward
};
