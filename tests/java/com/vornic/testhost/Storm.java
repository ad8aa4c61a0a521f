package com.vornic.testhost;

import java.lang.reflect.Method;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;

/**
 * Host threads that all at once call the game's exported functions, over and over, as an ad
 * network's callbacks, the store's referrer and the host's own threads might in a bad moment:
 * each thread goes round the ad reports and the referrer (a text of its own, or none at all).
 * The test starts them, keeps its frames running, then waits for them.
 */
public final class Storm {
    private static final List<Thread> threads = new ArrayList<>();
    private static final Object lock = new Object();
    private static int callsMade;       // by every thread of the last storm
    private static Throwable failure;   // the first exception a thread met

    private Storm() {}

    private static Method exported(String className, String name, Class<?>... parameters)
            throws ReflectiveOperationException {
        // the stand-ins keep their native methods to their own package, as the real host does
        Method method = Class.forName(className).getDeclaredMethod(name, parameters);
        method.setAccessible(true);
        return method;
    }

    /** Starts `threadCount` threads of `calls` calls each and returns once all of them run. */
    public static void start(int threadCount, int calls) throws Exception {
        final Method video = exported("com.vornic.zelbrin2.SupersonicCommunicator", "successVideo");
        final Method interstitial = exported("com.vornic.zelbrin2.SupersonicCommunicator", "successInterstitial");
        final Method referrer = exported("com.vornic.crossmarketing.CrossMarketing", "saveReferrerData", String.class);
        synchronized (lock) {
            threads.clear();
            callsMade = 0;
            failure = null;
        }
        final CountDownLatch ready = new CountDownLatch(threadCount);
        final CountDownLatch go = new CountDownLatch(1);
        for (int t = 0; t < threadCount; ++t) {
            final int id = t;
            Thread thread = new Thread(() -> {
                int made = 0;
                try {
                    ready.countDown();
                    go.await();
                    for (int i = 0; i < calls; ++i) {
                        switch ((i + id) % 4) {
                            case 0 -> video.invoke(null);
                            case 1 -> interstitial.invoke(null);
                            case 2 -> referrer.invoke(null, "storm-" + id + "-" + i);
                            default -> referrer.invoke(null, (Object) null);
                        }
                        ++made;
                    }
                } catch (Throwable e) {
                    synchronized (lock) {
                        if (failure == null) failure = e;
                    }
                }
                synchronized (lock) {
                    callsMade += made;
                }
            }, "host-storm-" + t);
            synchronized (lock) {
                threads.add(thread);
            }
            thread.start();
        }
        ready.await();
        go.countDown();
    }

    /** Whether a thread of the storm still runs. */
    public static int running() {
        synchronized (lock) {
            for (Thread thread : threads)
                if (thread.isAlive()) return 1;
            return 0;
        }
    }

    /** Waits for the storm to end: the calls made, or -1 when a thread threw. */
    public static int join() throws InterruptedException {
        List<Thread> all;
        synchronized (lock) {
            all = new ArrayList<>(threads);
        }
        for (Thread thread : all) thread.join();
        synchronized (lock) {
            if (failure != null) {
                failure.printStackTrace();
                return -1;
            }
            return callsMade;
        }
    }
}
