package com.vornic.zelbrin2.desktop;

import java.io.IOException;
import java.net.URI;
import java.net.URISyntaxException;
import java.util.List;
import java.util.Locale;

/**
 * Opens web and store links in the desktop's browser. The address goes to the opener program as
 * one argument of a process started without a shell, and only web addresses go at all: whatever
 * else a link holds can neither become a command nor an option of the opener.
 */
public final class LinkOpener {
    /** System property naming the opener program; xdg-open when unset. */
    public static final String OPENER_PROPERTY = "zelbrin.opener";

    private LinkOpener() {}

    /** True when the address was handed to the opener. */
    public static boolean open(String url) {
        if (!isWebAddress(url)) {
            HostLog.print("refusing to open a link that is not an http(s) address: " + describe(url));
            return false;
        }
        String opener = System.getProperty(OPENER_PROPERTY, "xdg-open");
        try {
            new ProcessBuilder(List.of(opener, url))
                    .redirectInput(ProcessBuilder.Redirect.from(new java.io.File("/dev/null")))
                    .redirectOutput(ProcessBuilder.Redirect.DISCARD)
                    .redirectError(ProcessBuilder.Redirect.INHERIT)
                    .start();
            return true;
        } catch (IOException e) {
            HostLog.print("no link opener (" + opener + ") on this system; not opening " + url);
            return false;
        }
    }

    /** An absolute http or https address with a host, and nothing a process argument should not hold. */
    public static boolean isWebAddress(String url) {
        if (url == null || url.isEmpty()) return false;
        for (int i = 0; i < url.length(); ++i) {
            char c = url.charAt(i);
            if (c <= ' ' || c == 0x7F) return false;  // control characters and blanks
        }
        try {
            URI uri = new URI(url);
            String scheme = uri.getScheme();
            if (scheme == null) return false;
            scheme = scheme.toLowerCase(Locale.ROOT);
            if (!scheme.equals("http") && !scheme.equals("https")) return false;
            String host = uri.getHost();
            return host != null && !host.isEmpty();
        } catch (URISyntaxException e) {
            return false;
        }
    }

    private static String describe(String url) {
        if (url == null) return "(null)";
        StringBuilder out = new StringBuilder("\"");
        for (int i = 0; i < url.length() && i < 200; ++i) {
            char c = url.charAt(i);
            out.append(c < ' ' || c == 0x7F ? '?' : c);
        }
        return out.append(url.length() > 200 ? "...\"" : "\"").toString();
    }
}
