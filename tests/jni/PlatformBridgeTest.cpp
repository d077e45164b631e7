/*
 * Runs TheThirdParty's calls and the string conversion against a real Java VM, started in a forked
 * child by inJavaVm. The variant picks the Java class the child sees: a full one, a partial one or
 * none. Test bodies set and read that class's static fields through small JNI helpers and compare
 * them with what the C++ side answers. Expectations fail inside the child, so only its exit code
 * carries the result back to the parent's test. The last case needs no VM and runs in the test
 * process itself.
 */
#include <gtest/gtest.h>
#include <jni.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "frame/GameConfig.h"
#include "platform/JavaStrings.h"
#include "platform/TheThirdParty.h"

namespace {

// JNI class names use slashes instead of dots. The static field helpers below need this class on
// the class path, so they cannot be used with the empty variant.
const char* const kClass = "com/tovelk/hoofcharge/hoofcharge";

// A process can start one Java VM only: every case runs in a child process of its own with
// the Java side it needs on the class path ("" for none), and reports through its exit code.
void inJavaVm(const std::string& variant, const std::function<void(JavaVM*, JNIEnv*)>& body) {
    // Output still buffered at the fork would be copied into the child and printed a second time
    // by its own flush.
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string classPath = "-Djava.class.path=";
        // "full" becomes the folder full under HOOF_JNI_CLASSES. For no class a path is still
        // given, because without the option the VM would use its default class path.
        classPath +=
            variant.empty() ? "/nonexistent" : std::string(HOOF_JNI_CLASSES) + "/" + variant;
        JavaVMOption options[2] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                   {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        // An option the VM does not know makes the start fail instead of being skipped quietly.
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        void* env = nullptr;
        if (JNI_CreateJavaVM(&vm, &env, &args) != JNI_OK) {
            std::fprintf(stderr, "cannot start a Java VM\n");
            // _exit skips the exit handlers and static destructors copied from the parent. Code 2
            // means no VM, 1 a failed expectation, 0 success.
            _exit(2);
        }
        body(vm, static_cast<JNIEnv*>(env));
        // _exit does not flush stdio, so failure messages would be lost without this.
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this has to be checked before WEXITSTATUS is
    // read.
    ASSERT_TRUE(WIFEXITED(status)) << "the Java VM process died";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failures in the Java VM process (above)";
}

int staticInt(JNIEnv* env, const char* field) {
    jclass type = env->FindClass(kClass);
    const jint value = env->GetStaticIntField(type, env->GetStaticFieldID(type, field, "I"));
    env->DeleteLocalRef(type);
    return value;
}

// A null utf8 stores a Java null, which is how a test makes the Java side answer nothing.
void setStatic(JNIEnv* env, const char* field, const char* utf8) {
    jclass type = env->FindClass(kClass);
    jstring text = utf8 ? env->NewStringUTF(utf8) : nullptr;
    env->SetStaticObjectField(type, env->GetStaticFieldID(type, field, "Ljava/lang/String;"), text);
    env->DeleteLocalRef(type);
}

void setStaticBool(JNIEnv* env, const char* field, bool value) {
    jclass type = env->FindClass(kClass);
    env->SetStaticBooleanField(type, env->GetStaticFieldID(type, field, "Z"), value);
    env->DeleteLocalRef(type);
}

// What every bridge operation answers when the platform side cannot: empty texts, version
// 1, no network; the calls that answer nothing do nothing.
void expectFallbackAnswers() {
    EXPECT_EQ(TheThirdParty::getSdPath(), "");
    EXPECT_EQ(TheThirdParty::get_imsi(), "");
    EXPECT_EQ(TheThirdParty::get_imei(), "");
    EXPECT_EQ(TheThirdParty::getVersionCode(), 1);
    EXPECT_FALSE(TheThirdParty::isNetworkAvailable());
    EXPECT_FALSE(TheThirdParty::isConnectedWIFI());
    // With no result to compare, these two pass by simply returning; expectFallbacks then checks
    // that no exception was left behind.
    TheThirdParty::updateGrade();
    TheThirdParty::wxShare();
}

void expectFallbacks(JNIEnv* env) {
    // Kept apart from the exception check so that the case without a VM, which has no env, can use
    // the answers alone.
    expectFallbackAnswers();
    EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
}

TEST(PlatformBridgeTest, CallsEveryJavaMethod) {
    inJavaVm("full", [](JavaVM* vm, JNIEnv* env) {
        TheThirdParty::useJavaVM(vm);
        EXPECT_EQ(TheThirdParty::getSdPath(), "/sdcard/hoofcharge");
        EXPECT_EQ(TheThirdParty::get_imsi(), "");                                  // Java gave null
        // Four characters at two bytes each; the table in JavaStringsBecomeGb2312Bytes converts
        // the same eight bytes from UTF-8.
        EXPECT_EQ(TheThirdParty::get_imei(), "\xc4\xab\xb4\xa8\xcd\xf8\xc3\xcb");  // GB2312
        EXPECT_EQ(TheThirdParty::getVersionCode(), 42);
        EXPECT_TRUE(TheThirdParty::isNetworkAvailable());
        EXPECT_FALSE(TheThirdParty::isConnectedWIFI());
        EXPECT_EQ(staticInt(env, "upGradeCalls"), 0);
        TheThirdParty::updateGrade();
        EXPECT_EQ(staticInt(env, "upGradeCalls"), 1);
        TheThirdParty::wxShare();
        // The second call must reach Java too: the count goes to 2, not once per process.
        TheThirdParty::wxShare();
        EXPECT_EQ(staticInt(env, "shareCalls"), 2);

        // The fields change after the first round of calls, so the new answers below show that
        // nothing was cached.
        setStatic(env, "sdPath", nullptr);
        setStatic(env, "imsi", "460001234567890");
        setStaticBool(env, "network", false);
        setStaticBool(env, "wifi", true);
        EXPECT_EQ(TheThirdParty::getSdPath(), "");
        EXPECT_EQ(TheThirdParty::get_imsi(), "460001234567890");
        EXPECT_FALSE(TheThirdParty::isNetworkAvailable());
        EXPECT_TRUE(TheThirdParty::isConnectedWIFI());
        EXPECT_EQ(TheThirdParty::getChannelId(), "1115");
        EXPECT_EQ(TheThirdParty::getChannelName(), "墨川网盟");
        EXPECT_FALSE(env->ExceptionCheck());
    });
}

TEST(PlatformBridgeTest, JavaStringsBecomeGb2312Bytes) {
    // The conversion takes env directly, so TheThirdParty is not told about this VM.
    inJavaVm("full", [](JavaVM*, JNIEnv* env) {
        const struct {
            const char* utf8;
            const char* gb2312;
        } cases[] = {{"林间客", "\xc1\xd6\xbc\xe4\xbf\xcd"},
                     {"墨川网盟", "\xc4\xab\xb4\xa8\xcd\xf8\xc3\xcb"},
                     {"/sdcard/0", "/sdcard/0"},
                     {"", ""}};
        for (const auto& c : cases) {
            jstring text = env->NewStringUTF(c.utf8);
            EXPECT_EQ(JavaStrings::jstringTostring(env, text), c.gb2312) << c.utf8;
            // This native thread never returns to Java, which would free local references, so each
            // string is dropped by hand.
            env->DeleteLocalRef(text);
        }
        // Null and an empty Java string give the same result, so a caller cannot tell them apart.
        EXPECT_EQ(JavaStrings::jstringTostring(env, nullptr), "");
        EXPECT_FALSE(env->ExceptionCheck());
    });
}

TEST(PlatformBridgeTest, MissingThrowingOrMismatchedMethodsFallBack) {
    inJavaVm("partial", [](JavaVM* vm, JNIEnv* env) {
        TheThirdParty::useJavaVM(vm);
        // All operations run in one VM, so an exception left pending by one would disturb the JNI
        // calls of the next.
        expectFallbacks(env);
        EXPECT_EQ(staticInt(env, "shareCalls"), 0);  // share(String) is not share()
    });
}

TEST(PlatformBridgeTest, NoJavaClassAtAllFallsBack) {
    inJavaVm("", [](JavaVM* vm, JNIEnv* env) {
        TheThirdParty::useJavaVM(vm);
        // A failed class lookup raises a Java error of its own, which must also be cleared for the
        // final check to pass.
        expectFallbacks(env);
    });
}

TEST(PlatformBridgeTest, NoJavaSideFallsBack) {
    // The other cases set up their Java side in a child process, so nothing of theirs is left
    // here.
    TheThirdParty::setJavaSide(nullptr);
    expectFallbackAnswers();
}

}  // namespace
