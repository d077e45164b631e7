#pragma once
// The JNI types that the bridge's headers name, declared as <jni.h> declares them for C++,
// so that a header can name a Java VM, an environment or a Java string without including
// <jni.h>: only the bridge's own sources (JniJavaSide.cpp, JavaStrings.cpp) see the JNI
// header, and nothing above the platform floor needs a JDK to build. The NDK's jni.h and
// the JDK's name the environment and VM structs differently; should a third one differ,
// the bridge's sources, which include both, stop compiling rather than mismatch quietly.

class _jobject;
class _jstring;
typedef _jstring* jstring;

#if defined(__ANDROID__)
struct _JNIEnv;
struct _JavaVM;
typedef _JNIEnv JNIEnv;
typedef _JavaVM JavaVM;
#else
struct JNIEnv_;
struct JavaVM_;
typedef JNIEnv_ JNIEnv;
typedef JavaVM_ JavaVM;
#endif
