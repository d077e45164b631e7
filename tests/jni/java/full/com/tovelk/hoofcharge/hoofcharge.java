package com.tovelk.hoofcharge;

// The Java side of a test device: every method the native bridge calls, with answers the
// test sets through the static fields.
public class hoofcharge {
    public static String sdPath = "/sdcard/hoofcharge";
    public static String imsi = null;
    public static String imei = "墨川网盟";
    public static int versionCode = 42;
    public static boolean network = true;
    public static boolean wifi = false;
    public static int upGradeCalls = 0;
    public static int shareCalls = 0;

    public static String getSDPath() { return sdPath; }
    public static String get_imsi() { return imsi; }
    public static String get_imei() { return imei; }
    public static int getVersionCode() { return versionCode; }
    public static boolean JNIisNetworkAvailable() { return network; }
    public static boolean JNIisWifi() { return wifi; }
    public static void upGrade() { upGradeCalls++; }
    public static void share() { shareCalls++; }
}
