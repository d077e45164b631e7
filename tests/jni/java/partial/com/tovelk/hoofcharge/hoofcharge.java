package com.tovelk.hoofcharge;

// A Java side that lacks what the bridge needs: methods missing, with other signatures, or
// throwing. Every bridge operation must fall back quietly.
public class hoofcharge {
    public static String getSDPath() { throw new IllegalStateException("no card"); }
    public static byte[] get_imei() { return new byte[] {1, 2}; }
    public static long getVersionCode() { return 99L; }
    public static boolean JNIisNetworkAvailable(int unused) { return true; }
    public static boolean JNIisWifi() { throw new RuntimeException("no radio"); }
    public void upGrade() {}
    public static int shareCalls = 0;
    public static void share(String path) { shareCalls++; }
}
