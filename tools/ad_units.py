"""The game's ad unit identifiers, set on the ad facade (AdmobScript) of every generated scene that
holds one (tools/gen_menu_scenes.py, tools/gen_gameplay_scene.py). content/ads.json keeps
fallbacks for the hand-written test scenes, whose facades leave these fields empty; the video
network's game identifier and the second network's placement identifier are values of the build.
"""

AD_UNITS = {
    "admobAndroidAapID": "lifeline-android-app",
    "admobAndroidBannerID": "lifeline-android-banner",
    "admobAndroidBigBannerID": "lifeline-android-big-banner",
    "admobAndroidIntertestialID": "lifeline-android-interstitial",
    "admobAndroidRewadedAdId": "lifeline-android-rewarded",
    "admobIOSAapID": "lifeline-ios-app",
    "admobIOSBannerID": "lifeline-ios-banner",
    "admobIOSIntertestialID": "lifeline-ios-interstitial",
    "admobIOSRewadedAdId": "lifeline-ios-rewarded",
}


def ad_facade():
    """The facade's component as a scene sets it."""
    return dict({"type": "AdmobScript"}, **AD_UNITS)
